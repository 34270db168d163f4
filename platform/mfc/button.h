// CButton: push buttons and group boxes of a dialog.
#pragma once

#include "mfc/wnd.h"

class CButton : public CWnd {
public:
    // Shows `icon` on the button (a null icon removes it); returns the old one.
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
};
