// CListCtrl: the report-view list control. Rows and columns live in a
// ListModel shown by a table view with uniform row heights, so that lists of
// many thousands of rows stay quick to fill and scroll. The list-view's own
// behaviour (label editing, hit-testing, item rectangles, custom draw) is
// its window's default processing (mfc::ListView).
#pragma once

#include "mfc/edit.h"
#include "mfc/listview.h"
#include "mfc/wnd.h"
#include "win32/commctrl.h"

class QWidget;

typedef struct POSITION__ *POSITION;

namespace mfc {
class ListModel;
}

class CListCtrl : public CWnd {
public:
    // The widget for a list-view control of the dialog template.
    static QWidget *CreateView(DWORD style, QWidget *parent);

    // Columns. A column inserted without a width is 0 pixels wide.
    int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column);
    BOOL SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const;

    // Rows. An index past the end appends; the actual index is returned.
    int InsertItem(int item, LPCSTR text);
    int InsertItem(int item, LPCSTR text, int image);
    BOOL SetItemText(int item, int subItem, LPCSTR text);
    CString GetItemText(int item, int subItem) const;
    int GetItemText(int item, int subItem, LPSTR buffer, int maxLength) const;
    BOOL DeleteAllItems();
    int GetItemCount() const;

    // Selection, in ascending row order.
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION &position) const;
    BOOL SetItemState(int item, UINT state, UINT mask);

    // Item geometry in client coordinates, and what lies under a point.
    BOOL GetSubItemRect(int item, int subItem, int area, CRect &rect) const;
    int SubItemHitTest(LPLVHITTESTINFO info);

    // Label editing (the list needs LVS_EDITLABELS): the editor window of the
    // edit that starts, or of the edit under way.
    CEdit *EditLabel(int item);
    CEdit *GetEditControl() const;

    // Keeps the list's painting under way off `rect` (client coordinates).
    void ValidateRect(LPCRECT rect);

    // The view and its data (for the editing list and for tests).
    mfc::ListView *View() const;
    mfc::ListModel *Model() const;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The default processing takes list-view messages (LVM_*).
    win32::IgnoredMessages UnhandledMessages() const override { return nullptr; }
};
