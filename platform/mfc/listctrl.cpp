/*
 * Carries out the list-control calls on the mfc::ListView behind the control's widget and its
 * ListModel, returning each call's failure value when the widget is no ListView. Geometry,
 * hit-testing and label editing go out as LVM_ messages that DefWindowProc answers from the view.
 * Selection is walked with POSITION tokens that hold a row number plus one.
 */
#include "mfc/listctrl.h"

#include "mfc/listmodel.h"
#include "mfc/listview.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <climits>
#include <cstring>

QWidget *CListCtrl::CreateView(DWORD style, QWidget *parent) { return new mfc::ListView(style, parent); }

mfc::ListView *CListCtrl::View() const { return dynamic_cast<mfc::ListView *>(Widget()); }

mfc::ListModel *CListCtrl::Model() const
{
    mfc::ListView *view = View();
    return view ? view->listModel() : nullptr;
}

int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int)
{
    mfc::ListModel *model = Model();
    if (!model)
        return -1;
    // A null heading becomes an empty title; the model turns an index past the end into an append
    // and returns the index it used.
    const int index = model->insertColumn(column, QString::fromUtf8(heading ? heading : ""), format);
    // The default width of -1, like any negative width, gives a 0-pixel column.
    if (index >= 0)
        View()->horizontalHeader()->resizeSection(index, width < 0 ? 0 : width);
    return index;
}

BOOL CListCtrl::DeleteColumn(int column)
{
    mfc::ListModel *model = Model();
    return model && model->removeColumn(column);
}

BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    mfc::ListView *view = View();
    if (!view || column < 0 || column >= Model()->columnCount())
        return FALSE;
    view->horizontalHeader()->resizeSection(column, std::max(0, width));
    return TRUE;
}

int CListCtrl::GetColumnWidth(int column) const
{
    mfc::ListView *view = View();
    if (!view || column < 0 || column >= Model()->columnCount())
        return 0;
    return view->horizontalHeader()->sectionSize(column);
}

DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    mfc::ListView *view = View();
    if (!view)
        return 0;
    const DWORD previous = view->extendedStyle();
    view->setExtendedStyle(style);
    return previous;
}

DWORD CListCtrl::GetExtendedStyle() const
{
    mfc::ListView *view = View();
    return view ? view->extendedStyle() : 0;
}

int CListCtrl::InsertItem(int item, LPCSTR text)
{
    mfc::ListModel *model = Model();
    return model ? model->insertRow(item, QString::fromUtf8(text ? text : "")) : -1;
}

int CListCtrl::InsertItem(int item, LPCSTR text, int) { return InsertItem(item, text); }

BOOL CListCtrl::SetItemText(int item, int subItem, LPCSTR text)
{
    mfc::ListModel *model = Model();
    return model && model->setText(item, subItem, QString::fromUtf8(text ? text : ""));
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    mfc::ListModel *model = Model();
    return model ? CString(model->text(item, subItem).toStdString()) : CString();
}

int CListCtrl::GetItemText(int item, int subItem, LPSTR buffer, int maxLength) const
{
    if (!buffer || maxLength <= 0)
        return 0;
    const CString text = GetItemText(item, subItem);
    // Copies at most maxLength-1 bytes and always terminates the buffer. For example, a 10-byte
    // text in a 4-byte buffer gives 3 bytes and returns 3.
    const int length = std::min(text.GetLength(), maxLength - 1);
    std::memcpy(buffer, static_cast<const char *>(text), static_cast<size_t>(length));
    buffer[length] = '\0';
    return length;
}

BOOL CListCtrl::DeleteAllItems()
{
    mfc::ListModel *model = Model();
    if (!model)
        return FALSE;
    model->removeAllRows();
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    mfc::ListModel *model = Model();
    return model ? model->rowCount() : 0;
}

namespace {
// The first selected row at or after `from`, or -1. Rows are selected
// whole, so the selection's ranges name the rows.
int nextSelected(const QTableView *view, int from)
{
    // Each range reaching `from` or beyond offers max(top, from), and the smallest offer wins. For
    // example, ranges 2-4 and 7-9 searched from 5 give 7.
    int first = INT_MAX;
    for (const QItemSelectionRange &range : view->selectionModel()->selection()) {
        if (range.bottom() >= from)
            first = std::min(first, std::max(range.top(), from));
    }
    // A result at or past the row count also gives -1.
    return first == INT_MAX || first >= view->model()->rowCount() ? -1 : first;
}

// Row 0 becomes token 1, so a null POSITION always marks the end of the walk.
POSITION positionOf(int row) { return row < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(row) + 1); }
} // namespace

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    mfc::ListView *view = View();
    return view ? positionOf(nextSelected(view, 0)) : nullptr;
}

int CListCtrl::GetNextSelectedItem(POSITION &position) const
{
    // Decodes the token and advances it to the next selected row before returning the current row.
    // A null token decodes to -1, so the search for the next token restarts at row 0.
    const int row = static_cast<int>(reinterpret_cast<intptr_t>(position)) - 1;
    mfc::ListView *view = View();
    position = view ? positionOf(nextSelected(view, row + 1)) : nullptr;
    return row;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    mfc::ListView *view = View();
    if (!view || item < 0 || item >= GetItemCount())
        return FALSE;
    // Selecting or deselecting acts on the whole row, matching the view's row selection.
    if (mask & LVIS_SELECTED) {
        const QModelIndex cell = view->model()->index(item, 0);
        view->selectionModel()->select(
            cell, ((state & LVIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                      QItemSelectionModel::Rows);
    }
    // Focus can only be given here: a cleared LVIS_FOCUSED bit is ignored. The current index moves
    // without touching the selection.
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        view->selectionModel()->setCurrentIndex(view->model()->index(item, 0), QItemSelectionModel::NoUpdate);
    return TRUE;
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int area, CRect &rect) const
{
    // The sub-item goes in the rectangle's top, the area in its left.
    rect = CRect(area, subItem, 0, 0);
    // Sent through the window rather than asked of the view, so the message takes the window's
    // message handling before DefWindowProc answers it.
    return ::SendMessageA(m_hWnd, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect)) != 0;
}

int CListCtrl::SubItemHitTest(LPLVHITTESTINFO info)
{
    return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info)));
}

CEdit *CListCtrl::EditLabel(int item)
{
    const auto editor = reinterpret_cast<HWND>(SendMessage(LVM_EDITLABEL, static_cast<WPARAM>(item), 0));
    // When the view starts no edit, the handle passed on is null.
    return static_cast<CEdit *>(FromHandle(editor));
}

CEdit *CListCtrl::GetEditControl() const
{
    const auto editor = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, LVM_GETEDITCONTROL, 0, 0));
    return static_cast<CEdit *>(FromHandle(editor));
}

void CListCtrl::ValidateRect(LPCRECT rect)
{
    // Only has effect while the view is painting; see ListView::validate.
    if (mfc::ListView *view = View(); view && rect)
        view->validate(*rect);
}

LRESULT CListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    mfc::ListView *view = View();
    if (!view)
        return CWnd::DefWindowProc(message, wParam, lParam);
    // WM_PAINT here gives the list its default drawing; paintDefault ignores any call after the
    // first in a paint.
    switch (message) {
    case WM_PAINT:
        view->paintDefault();
        return 0;
    case LVM_EDITLABEL:
        return reinterpret_cast<LRESULT>(view->editLabel(static_cast<int>(wParam)));
    case LVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(view->editControl());
    case LVM_GETSUBITEMRECT: {
        auto *rect = reinterpret_cast<RECT *>(lParam);
        // The sub-item and area come back out of the rectangle where GetSubItemRect packed them:
        // top holds the sub-item, left the area.
        return rect && view->subItemRect(static_cast<int>(wParam), rect->top, rect->left, rect);
    }
    case LVM_SUBITEMHITTEST:
        return view->subItemHitTest(reinterpret_cast<LVHITTESTINFO *>(lParam));
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
