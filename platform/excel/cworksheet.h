// Excel's Worksheet object.
#pragma once

#include "ole/oledispatchdriver.h"

class CWorksheet : public COleDispatchDriver {
public:
    CWorksheet() = default;
    CWorksheet(LPDISPATCH dispatch) : COleDispatchDriver(dispatch) {}
    using COleDispatchDriver::operator=;

    LPDISPATCH get_Cells()
    {
        LPDISPATCH result = nullptr;
        GetProperty(0xEE, VT_DISPATCH, &result);
        return result;
    }
    LPDISPATCH get_Range(const VARIANT &Cell1, const VARIANT &Cell2)
    {
        static const BYTE params[] = VTS_VARIANT VTS_VARIANT;
        LPDISPATCH result = nullptr;
        InvokeHelper(0xC5, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, params, &Cell1, &Cell2);
        return result;
    }
    LPDISPATCH get_UsedRange()
    {
        LPDISPATCH result = nullptr;
        GetProperty(0x19C, VT_DISPATCH, &result);
        return result;
    }
};
