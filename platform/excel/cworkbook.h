// Excel's Workbook object.
#pragma once

#include "excel/dispids.h"
#include "ole/oledispatchdriver.h"

class CWorkbook : public COleDispatchDriver {
public:
    CWorkbook() = default;
    CWorkbook(LPDISPATCH dispatch) : COleDispatchDriver(dispatch) {}
    using COleDispatchDriver::operator=;

    // The Sheets collection comes back as a raw dispatch for CSheets; it stays null unless
    // GetProperty stores one.
    LPDISPATCH get_Sheets()
    {
        LPDISPATCH result = nullptr;
        GetProperty(excel::dispid::kSheets, VT_DISPATCH, &result);
        return result;
    }
};
