// Excel's Interior object (the fill of a range).
#pragma once

#include "excel/dispids.h"
#include "ole/oledispatchdriver.h"

class CInterior : public COleDispatchDriver {
public:
    CInterior() = default;
    CInterior(LPDISPATCH dispatch) : COleDispatchDriver(dispatch) {}
    using COleDispatchDriver::operator=;

    void put_ColorIndex(const VARIANT &newValue) { SetProperty(excel::dispid::kColorIndex, VT_VARIANT, &newValue); }
};
