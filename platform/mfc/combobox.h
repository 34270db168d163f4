// CComboBox: drop-down combo boxes (an edit field with a list), unsorted.
#pragma once

#include "mfc/wnd.h"

class CComboBox : public CWnd {
public:
    int GetCount() const;
    // The selected position, or CB_ERR when nothing is selected.
    int GetCurSel() const;
    // Selects `index`; -1 or a position outside the list clears the
    // selection (and returns CB_ERR).
    int SetCurSel(int index);
    void ResetContent();
    // Appends `text` and returns its position; the selection is unchanged.
    int AddString(LPCSTR text);
    int GetLBText(int index, LPSTR buffer) const;
    void GetLBText(int index, CString &text) const;
};
