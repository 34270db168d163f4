// Excel's Workbook object.
#pragma once

#include "ole/oledispatchdriver.h"

class CWorkbook : public COleDispatchDriver {
public:
    CWorkbook() = default;
    CWorkbook(LPDISPATCH dispatch) : COleDispatchDriver(dispatch) {}
    using COleDispatchDriver::operator=;

    LPDISPATCH get_Sheets()
    {
        LPDISPATCH result = nullptr;
        GetProperty(0x1E5, VT_DISPATCH, &result);
        return result;
    }
};
