// CEdit: single-line and multi-line edit fields of a dialog.
#pragma once

#include "mfc/wnd.h"

class CEdit : public CWnd {
public:
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void SetSel(int start, int end);
};
