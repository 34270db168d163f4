// Excel's Interior object (the fill of a range).
#pragma once

#include "ole/oledispatchdriver.h"

class CInterior : public COleDispatchDriver {
public:
    CInterior() = default;
    CInterior(LPDISPATCH dispatch) : COleDispatchDriver(dispatch) {}
    using COleDispatchDriver::operator=;

    void put_ColorIndex(const VARIANT &newValue) { SetProperty(0x61, VT_VARIANT, &newValue); }
};
