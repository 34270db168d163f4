#include "console/editlistctrl.h"

#include "mfc/afxassert.h"

BEGIN_MESSAGE_MAP(CItemEdit, CEdit)
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

void CItemEdit::OnWindowPosChanging(WINDOWPOS *lpwndpos)
{
    // The list puts its editor over the item label; it belongs over the
    // cell being edited.
    lpwndpos->x = m_nFixedLeft;
    CEdit::OnWindowPosChanging(lpwndpos);
}

BEGIN_MESSAGE_MAP(CEditListCtrl, CListCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_PAINT()
    ON_NOTIFY_REFLECT(LVN_BEGINLABELEDIT, &CEditListCtrl::OnBeginLabelEdit)
    ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, &CEditListCtrl::OnEndLabelEdit)
    ON_WM_KILLFOCUS()
    ON_WM_SETFOCUS()
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CEditListCtrl::OnCustomDraw)
END_MESSAGE_MAP()

void CEditListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    ModifyStyle(0, LVS_EDITLABELS);
}

void CEditListCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_bActive = TRUE;

    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    if (hit.iItem != -1 && (hit.flags & LVHT_ONITEM)) {
        // The list selects and focuses the item (and ends an edit under way)
        // before the click is looked at.
        CListCtrl::OnLButtonDown(nFlags, point);
        if (m_bCellSelected && hit.iItem == m_nEditRow && hit.iSubItem == m_nEditColumn) {
            EditLabel(m_nEditRow);
            return;
        }
        m_nEditRow = hit.iItem;
        m_nEditColumn = hit.iSubItem;
        m_bCellSelected = TRUE;
    } else {
        if (m_edit.GetSafeHwnd() == nullptr)
            m_bCellSelected = FALSE;
        CListCtrl::OnLButtonDown(nFlags, point);
    }
    Invalidate(TRUE);
}

void CEditListCtrl::OnBeginLabelEdit(NMHDR *pNMHDR, LRESULT *pResult)
{
    auto *pDispInfo = reinterpret_cast<NMLVDISPINFO *>(pNMHDR);
    if (m_nEditColumn >= 0) {
        const int row = pDispInfo->item.iItem;
        ASSERT(row == m_nEditRow);
        CRect rect;
        GetSubItemRect(row, m_nEditColumn, LVIR_BOUNDS, rect);
        const auto hEdit = reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL));
        ASSERT(hEdit != nullptr);
        VERIFY(m_edit.SubclassWindow(hEdit));
        m_edit.m_nFixedLeft = rect.left + 4;
        // The editor shows the cell's text, not the item label.
        m_edit.SetWindowText(GetItemText(row, m_nEditColumn));
    }
    *pResult = 0;
}

void CEditListCtrl::OnEndLabelEdit(NMHDR *pNMHDR, LRESULT *pResult)
{
    auto *pDispInfo = reinterpret_cast<NMLVDISPINFO *>(pNMHDR);
    if (m_nEditColumn >= 0) {
        // No text: the edit was cancelled.
        if (pDispInfo->item.pszText != nullptr)
            SetItemText(pDispInfo->item.iItem, m_nEditColumn, pDispInfo->item.pszText);
        VERIFY(m_edit.UnsubclassWindow() != nullptr);
        // The text went into the cell; the item label stays as it is.
        *pResult = 0;
    }

    CRect rect;
    GetWindowRect(&rect);
    CPoint point;
    GetCursorPos(&point);
    if (!PtInRect(&rect, point)) {
        m_nEditRow = -1;
        m_nEditColumn = -1;
        m_bActive = FALSE;
        m_bCellSelected = FALSE;
    }
}

void CEditListCtrl::OnKillFocus(CWnd *pNewWnd)
{
    CListCtrl::OnKillFocus(pNewWnd);

    CRect rect;
    GetWindowRect(&rect);
    CPoint point;
    GetCursorPos(&point);
    if (PtInRect(&rect, point))
        return;
    // The focus went to another application: the cell stays current.
    if (GetFocus() == nullptr)
        return;
    m_nEditRow = -1;
    m_nEditColumn = -1;
    m_bActive = FALSE;
    m_bCellSelected = FALSE;
    Invalidate(TRUE);
}

void CEditListCtrl::OnSetFocus(CWnd *)
{
    // Deliberately nothing: the list's own focus handling stays out.
}

void CEditListCtrl::OnPaint()
{
    if (m_nEditColumn >= 0 && m_edit.GetSafeHwnd() != nullptr) {
        CRect editRect;
        m_edit.GetWindowRect(&editRect);
        ScreenToClient(&editRect);
        CRect cellRect;
        GetSubItemRect(m_nEditRow, m_nEditColumn, LVIR_LABEL, cellRect);
        // The old text must not show beside an editor narrower than the cell.
        if (editRect.right < cellRect.right) {
            cellRect.left = editRect.right;
            CClientDC dc(this);
            CBrush brush(GetSysColor(COLOR_WINDOW));
            dc.FillRect(&cellRect, &brush);
            ValidateRect(&cellRect);
        }
    }
    CListCtrl::OnPaint();
}

void CEditListCtrl::OnCustomDraw(NMHDR *pNMHDR, LRESULT *pResult)
{
    auto *pLVCD = reinterpret_cast<NMLVCUSTOMDRAW *>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    switch (pLVCD->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT:
        *pResult = CDRF_NOTIFYSUBITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const int row = static_cast<int>(pLVCD->nmcd.dwItemSpec);
        const int column = pLVCD->iSubItem;
        CDC *pDC = CDC::FromHandle(pLVCD->nmcd.hdc);
        const CString text = GetItemText(row, column);

        CRect textRect;
        GetSubItemRect(row, column, LVIR_LABEL, textRect);
        CRect highlightRect = textRect;
        int width = pDC->GetTextExtent(text).cx;
        if (text == "")
            width = 41; // an empty cell still shows a clickable highlight
        highlightRect.left = textRect.left + 4;
        highlightRect.right = highlightRect.left + width + 6;
        if (highlightRect.right > textRect.right)
            highlightRect.right = textRect.right;

        const COLORREF oldTextColor = pDC->GetTextColor();
        if (m_bActive && row == m_nEditRow && column == m_nEditColumn) {
            if (m_bCellSelected) {
                pDC->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
                pDC->FillSolidRect(&highlightRect, GetSysColor(COLOR_HIGHLIGHT));
            }
            pDC->DrawFocusRect(&highlightRect);
        }
        textRect.left += 6;
        pDC->DrawText(text, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS);
        pDC->SetTextColor(oldTextColor);
        *pResult = CDRF_SKIPDEFAULT;
        break;
    }
    default:
        break;
    }
}
