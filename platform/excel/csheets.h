// Excel's Sheets collection of a workbook.
#pragma once

#include "excel/dispids.h"
#include "ole/oledispatchdriver.h"

class CSheets : public COleDispatchDriver {
public:
    CSheets() = default;
    CSheets(LPDISPATCH dispatch) : COleDispatchDriver(dispatch) {}
    using COleDispatchDriver::operator=;

    LPDISPATCH get_Item(const VARIANT &Index)
    {
        static const BYTE params[] = VTS_VARIANT;
        // Index goes as a VARIANT, so it can be either a position or a sheet's name; the result
        // starts null for a call that stores nothing.
        LPDISPATCH result = nullptr;
        InvokeHelper(excel::dispid::kItem, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, params, &Index);
        return result;
    }
};
