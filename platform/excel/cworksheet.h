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
        InvokeHelper(0xEE, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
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
        InvokeHelper(0x19C, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
        return result;
    }
};
