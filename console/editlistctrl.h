// The record list: a report-view list control whose cells can be edited in
// place. A first click on a cell makes it the current cell and highlights
// it; a second click on it opens the list's own label editor over that
// cell, and the edited text is stored into the cell rather than into the
// item label. The class draws every cell's text itself.
#pragma once

#include "mfc/afxcmn.h"
#include "mfc/gdi.h"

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
};
