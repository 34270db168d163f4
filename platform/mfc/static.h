// CStatic: labels and icon statics of a dialog.
#pragma once

#include "mfc/wnd.h"

class CStatic : public CWnd {
public:
    // Shows `icon` (null: no picture); returns the icon shown before.
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
};
