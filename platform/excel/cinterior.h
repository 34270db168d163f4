// Excel's Interior object (the fill of a range).
#pragma once

#include "ole/oledispatchdriver.h"

class CInterior : public COleDispatchDriver {
public:
    CInterior() = default;
    CInterior(LPDISPATCH dispatch) : COleDispatchDriver(dispatch) {}
    using COleDispatchDriver::operator=;

    void put_ColorIndex(const VARIANT &newValue)
    {
        static const BYTE params[] = VTS_VARIANT;
        InvokeHelper(0x61, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, &newValue);
    }
};
