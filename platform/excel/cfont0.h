// Excel's Font object (named so as not to meet the framework's CFont).
#pragma once

#include "ole/oledispatchdriver.h"

class CFont0 : public COleDispatchDriver {
public:
    CFont0() = default;
    CFont0(LPDISPATCH dispatch) : COleDispatchDriver(dispatch) {}
    using COleDispatchDriver::operator=;

    void put_Size(const VARIANT &newValue) { Put(0x68, newValue); }
    void put_Bold(const VARIANT &newValue) { Put(0x60, newValue); }
    void put_Color(const VARIANT &newValue) { Put(0x63, newValue); }

private:
    void Put(DISPID member, const VARIANT &newValue)
    {
        static const BYTE params[] = VTS_VARIANT;
        InvokeHelper(member, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, &newValue);
    }
};
