// Excel's Application object, driven through its dispatch identifiers.
#pragma once

#include "ole/oledispatchdriver.h"

class CApplication : public COleDispatchDriver {
public:
    CApplication() = default;
    CApplication(LPDISPATCH dispatch) : COleDispatchDriver(dispatch) {}
    using COleDispatchDriver::operator=;

    LPDISPATCH get_Workbooks()
    {
        LPDISPATCH result = nullptr;
        InvokeHelper(0x23C, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
        return result;
    }
    void put_Visible(BOOL newValue)
    {
        static const BYTE params[] = VTS_BOOL;
        InvokeHelper(0x22E, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, newValue);
    }
    void put_UserControl(BOOL newValue)
    {
        static const BYTE params[] = VTS_BOOL;
        InvokeHelper(0x4BA, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, newValue);
    }
};
