// Excel's Application object, driven through its dispatch identifiers.
#pragma once

#include "excel/dispids.h"
#include "ole/oledispatchdriver.h"

class CApplication : public COleDispatchDriver {
public:
    CApplication() = default;
    CApplication(LPDISPATCH dispatch) : COleDispatchDriver(dispatch) {}
    using COleDispatchDriver::operator=;

    // Starts null, so the caller gets null unless GetProperty stores a pointer.
    LPDISPATCH get_Workbooks()
    {
        LPDISPATCH result = nullptr;
        GetProperty(excel::dispid::kWorkbooks, VT_DISPATCH, &result);
        return result;
    }
    // Turning Visible on in the server writes each workbook it holds to a file and opens it in the
    // spreadsheet program, so the workbook should be filled before this call.
    void put_Visible(BOOL newValue) { SetProperty(excel::dispid::kVisible, VT_BOOL, newValue); }
    void put_UserControl(BOOL newValue) { SetProperty(excel::dispid::kUserControl, VT_BOOL, newValue); }
};
