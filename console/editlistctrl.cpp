#include "console/editlistctrl.h"

#include "console/protocol.h"
#include "mfc/afxassert.h"

#include <algorithm>
#include <optional>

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

namespace {

// Numbers the meter gives its records: 16 bits.
constexpr int kHighestRecordNumber = 0xFFFF;

} // namespace

int CEditListCtrl::InsertItem(int item, LPCSTR text) { return InsertItem(item, text, 0); }

int CEditListCtrl::InsertItem(int item, LPCSTR text, int image)
{
    const int count = GetItemCount();
    const int row = CListCtrl::InsertItem(item, text, image);
    if (row < 0 || m_numberRowsStale)
        return row;
    // Rows from the new one down have moved by one (written without a
    // branch, so that the compiler runs the loop over several at once).
    if (row < count) {
        const auto end = m_numberRows.begin() + m_highestNumber + 1;
        for (auto first = m_numberRows.begin(); first != end; ++first)
            *first += *first >= row;
    }
    NoteNumberRow(text, row);
    return row;
}

BOOL CEditListCtrl::SetItemText(int item, int subItem, LPCSTR text)
{
    const BOOL set = CListCtrl::SetItemText(item, subItem, text);
    if (set && subItem == 0)
        m_numberRowsStale = true;
    return set;
}

BOOL CEditListCtrl::DeleteAllItems()
{
    const BOOL deleted = CListCtrl::DeleteAllItems();
    if (deleted) {
        ForgetNumberRows();
        m_numberRowsStale = false;
    }
    return deleted;
}

// Inserting or deleting the first column moves other texts into the labels.
int CEditListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int subItem)
{
    const int inserted = CListCtrl::InsertColumn(column, heading, format, width, subItem);
    if (inserted >= 0 && GetItemCount() > 0)
        m_numberRowsStale = true;
    return inserted;
}

BOOL CEditListCtrl::DeleteColumn(int column)
{
    const BOOL deleted = CListCtrl::DeleteColumn(column);
    if (deleted && GetItemCount() > 0)
        m_numberRowsStale = true;
    return deleted;
}

int CEditListCtrl::FindNumber(int number)
{
    const int count = GetItemCount();
    if (number < 0 || number > kHighestRecordNumber) {
        for (int row = 0; row < count; ++row) {
            if (ReadShownNumber(GetItemText(row, 0)) == number)
                return row;
        }
        return -1;
    }
    if (m_numberRowsStale) {
        ForgetNumberRows();
        for (int row = 0; row < count; ++row)
            NoteNumberRow(GetItemText(row, 0), row);
        m_numberRowsStale = false;
    }
    return number <= m_highestNumber ? m_numberRows[static_cast<size_t>(number)] : -1;
}

void CEditListCtrl::NoteNumberRow(const char *label, int row)
{
    // Only a number written as the list writes record numbers can be found;
    // a text the list holds for a label that is not valid UTF-8 differs from
    // it, but never in a way that makes it such a number.
    const std::optional<int> number = ReadShownNumber(label ? label : "");
    if (!number || *number < 0 || *number > kHighestRecordNumber)
        return;
    if (m_numberRows.empty())
        m_numberRows.assign(kHighestRecordNumber + 1, -1);
    int &first = m_numberRows[static_cast<size_t>(*number)];
    if (first < 0 || first > row)
        first = row;
    m_highestNumber = std::max(m_highestNumber, *number);
}

void CEditListCtrl::ForgetNumberRows()
{
    if (m_highestNumber >= 0)
        std::fill(m_numberRows.begin(), m_numberRows.begin() + m_highestNumber + 1, -1);
    m_highestNumber = -1;
}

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
