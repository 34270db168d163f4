// Excel's Font object (named so as not to meet the framework's CFont).
#pragma once

#include "excel/dispids.h"
#include "ole/oledispatchdriver.h"

class CFont0 : public COleDispatchDriver {
public:
    CFont0() = default;
    CFont0(LPDISPATCH dispatch) : COleDispatchDriver(dispatch) {}
    using COleDispatchDriver::operator=;

    void put_Size(const VARIANT &newValue) { SetProperty(excel::dispid::kSize, VT_VARIANT, &newValue); }
    void put_Bold(const VARIANT &newValue) { SetProperty(excel::dispid::kBold, VT_VARIANT, &newValue); }
    void put_Color(const VARIANT &newValue) { SetProperty(excel::dispid::kColor, VT_VARIANT, &newValue); }
};
