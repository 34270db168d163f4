// Excel's Workbooks collection.
#pragma once

#include "excel/dispids.h"
#include "ole/oledispatchdriver.h"

class CWorkbooks : public COleDispatchDriver {
public:
    CWorkbooks() = default;
    CWorkbooks(LPDISPATCH dispatch) : COleDispatchDriver(dispatch) {}
    using COleDispatchDriver::operator=;

    LPDISPATCH Add(const VARIANT &Template)
    {
        static const BYTE params[] = VTS_VARIANT;
        LPDISPATCH result = nullptr;
        // Template goes as a single VARIANT, so an omitted one can be passed; the new workbook's
        // dispatch is meant for CWorkbook.
        InvokeHelper(excel::dispid::kAdd, DISPATCH_METHOD, VT_DISPATCH, &result, params, &Template);
        return result;
    }
};
