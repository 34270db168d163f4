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
        GetProperty(0x23C, VT_DISPATCH, &result);
        return result;
    }
    void put_Visible(BOOL newValue) { SetProperty(0x22E, VT_BOOL, newValue); }
    void put_UserControl(BOOL newValue) { SetProperty(0x4BA, VT_BOOL, newValue); }
};
