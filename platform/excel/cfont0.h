// Excel's Font object (named so as not to meet the framework's CFont).
#pragma once

#include "ole/oledispatchdriver.h"

class CFont0 : public COleDispatchDriver {
public:
    CFont0() = default;
    CFont0(LPDISPATCH dispatch) : COleDispatchDriver(dispatch) {}
    using COleDispatchDriver::operator=;

    void put_Size(const VARIANT &newValue) { SetProperty(0x68, VT_VARIANT, &newValue); }
    void put_Bold(const VARIANT &newValue) { SetProperty(0x60, VT_VARIANT, &newValue); }
    void put_Color(const VARIANT &newValue) { SetProperty(0x63, VT_VARIANT, &newValue); }
};
