// CButtonST: the image push-button kit. It takes over a dialog's push button,
// shows one icon (the same in every state) beside the button's text and draws
// the button flat or raised. Clicks keep reaching the dialog's message map.
#pragma once

#include "mfc/afxwin.h"

class CButtonST : public CButton {
public:
    CButtonST();
    ~CButtonST() override;

    // One icon for every state; the second icon would be the one shown while
    // the pointer is away, and is not supported by this kit (null only).
    DWORD SetIcon(HICON iconIn, HICON iconOut = nullptr);
    // Flat: the frame shows only while the pointer is over the button.
    DWORD SetFlat(BOOL flat = TRUE, BOOL repaint = TRUE);
    BOOL GetFlat() const { return m_bIsFlat; }

protected:
    void PreSubclassWindow() override;

private:
    BOOL m_bIsFlat = TRUE;
};

#define BTNST_OK 0
#define BTNST_INVALIDRESOURCE 1
