// The record list: a report-view list control whose cells can be edited in
// place. A first click on a cell makes it the current cell and highlights
// it; a second click on it opens the list's own label editor over that
// cell, and the edited text is stored into the cell rather than into the
// item label. The class draws every cell's text itself.
#pragma once

#include "mfc/afxcmn.h"
#include "mfc/gdi.h"

#include <vector>

// The list's label editor while one cell is edited: its left edge stays
// pinned to the cell, wherever the list places it.
class CItemEdit : public CEdit {
    DECLARE_MESSAGE_MAP()

public:
    CItemEdit() = default;
    ~CItemEdit() override = default;

    int m_nFixedLeft = 0; // client x of the editor's left edge

protected:
    afx_msg void OnWindowPosChanging(WINDOWPOS *lpwndpos);
};

class CEditListCtrl : public CListCtrl {
    DECLARE_MESSAGE_MAP()

public:
    CEditListCtrl() = default;
    ~CEditListCtrl() override = default;

    // The framework's row and column calls, unchanged, but for a note of the
    // row where each record number is first shown: a download of up to
    // 65,535 records looks each one's number up, and reading every row for
    // each would make it slow.
    int InsertItem(int item, LPCSTR text);
    int InsertItem(int item, LPCSTR text, int image);
    BOOL SetItemText(int item, int subItem, LPCSTR text);
    BOOL DeleteAllItems();
    int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column);

    // The first row whose item label shows `number` as the record list
    // writes it, or -1 for none.
    int FindNumber(int number);

    int m_nEditColumn = -1;       // column of the current cell, -1 for none
    int m_nEditRow = -1;          // row of the current cell, -1 for none
    BOOL m_bCellSelected = FALSE; // the current cell is highlighted; a click on it edits it
    BOOL m_bActive = FALSE;       // clicked and not left since: the current cell is drawn
    CItemEdit m_edit;             // attached to the label editor while an edit runs

protected:
    void PreSubclassWindow() override;

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnBeginLabelEdit(NMHDR *pNMHDR, LRESULT *pResult);
    afx_msg void OnEndLabelEdit(NMHDR *pNMHDR, LRESULT *pResult);
    afx_msg void OnKillFocus(CWnd *pNewWnd);
    afx_msg void OnSetFocus(CWnd *pOldWnd);
    afx_msg void OnCustomDraw(NMHDR *pNMHDR, LRESULT *pResult);

private:
    // Record number (0 to 65535) -> first row that shows it, -1 for none;
    // entries past m_highestNumber are all -1. Inserting a row keeps it
    // right; a label changed in place (the user's edit) or a column moved
    // under the rows makes it stale, and the next look-up reads the rows anew.
    std::vector<int> m_numberRows;
    int m_highestNumber = -1;
    bool m_numberRowsStale = false;

    void NoteNumberRow(const char *label, int row);
    void ForgetNumberRows();
};
