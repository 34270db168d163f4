// Excel's Worksheet object.
#pragma once

#include "excel/dispids.h"
#include "ole/oledispatchdriver.h"

class CWorksheet : public COleDispatchDriver {
public:
    CWorksheet() = default;
    CWorksheet(LPDISPATCH dispatch) : COleDispatchDriver(dispatch) {}
    using COleDispatchDriver::operator=;

    // Cells spans the whole sheet, so put_Item on a CRange made from it can reach any cell by row
    // and column.
    LPDISPATCH get_Cells()
    {
        LPDISPATCH result = nullptr;
        GetProperty(excel::dispid::kCells, VT_DISPATCH, &result);
        return result;
    }
    LPDISPATCH get_Range(const VARIANT &Cell1, const VARIANT &Cell2)
    {
        static const BYTE params[] = VTS_VARIANT VTS_VARIANT;
        LPDISPATCH result = nullptr;
        // The two corners go as separate variants, such as "A1" and "G1", not as one "A1:G1" text;
        // the server side makes its area from both corners, in either order.
        InvokeHelper(excel::dispid::kRange, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, params, &Cell1, &Cell2);
        return result;
    }
    LPDISPATCH get_UsedRange()
    {
        LPDISPATCH result = nullptr;
        GetProperty(excel::dispid::kUsedRange, VT_DISPATCH, &result);
        return result;
    }
};
