#include "mfc/listctrl.h"

#include "mfc/listmodel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <cstring>

namespace {

const char *const kExtendedStyle = "mfcExtendedStyle";

std::string toUtf8(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

} // namespace

QWidget *CListCtrl::CreateView(DWORD style, QWidget *parent)
{
    auto *view = new QTableView(parent);
    auto *model = new mfc::ListModel(view);
    view->setModel(model);
    view->verticalHeader()->hide();
    // Uniform rows keep long lists fast.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setStretchLastSection(false);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                    : QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setTabKeyNavigation(false);
    view->setProperty(kExtendedStyle, 0u);
    if (!(style & WS_BORDER))
        view->setFrameShape(QFrame::NoFrame);
    return view;
}

QTableView *CListCtrl::View() const { return qobject_cast<QTableView *>(Widget()); }

mfc::ListModel *CListCtrl::Model() const
{
    QTableView *view = View();
    return view ? static_cast<mfc::ListModel *>(view->model()) : nullptr;
}

int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int)
{
    mfc::ListModel *model = Model();
    if (!model)
        return -1;
    const int index = model->insertColumn(column, QString::fromUtf8(heading ? heading : ""), format);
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
    QTableView *view = View();
    if (!view || column < 0 || column >= Model()->columnCount())
        return FALSE;
    view->horizontalHeader()->resizeSection(column, std::max(0, width));
    return TRUE;
}

int CListCtrl::GetColumnWidth(int column) const
{
    QTableView *view = View();
    if (!view || column < 0 || column >= Model()->columnCount())
        return 0;
    return view->horizontalHeader()->sectionSize(column);
}

DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    QTableView *view = View();
    if (!view)
        return 0;
    const DWORD previous = GetExtendedStyle();
    view->setProperty(kExtendedStyle, static_cast<uint>(style));
    view->setShowGrid(style & LVS_EX_GRIDLINES);
    return previous;
}

DWORD CListCtrl::GetExtendedStyle() const
{
    QTableView *view = View();
    return view ? view->property(kExtendedStyle).toUInt() : 0;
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
    return model ? CString(toUtf8(model->text(item, subItem))) : CString();
}

int CListCtrl::GetItemText(int item, int subItem, LPSTR buffer, int maxLength) const
{
    if (!buffer || maxLength <= 0)
        return 0;
    const CString text = GetItemText(item, subItem);
    const int length = std::min(text.GetLength(), maxLength - 1);
    std::memcpy(buffer, static_cast<const char *>(text), static_cast<size_t>(length));
    buffer[length] = '\0';
    return length;
}

BOOL CListCtrl::DeleteItem(int item)
{
    mfc::ListModel *model = Model();
    return model && model->removeRow(item);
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
// The first selected row at or after `from`, or -1.
int nextSelected(const QTableView *view, int from)
{
    const QItemSelectionModel *selection = view->selectionModel();
    const int rows = view->model()->rowCount();
    for (int row = std::max(0, from); row < rows; ++row) {
        if (selection->isRowSelected(row, QModelIndex()))
            return row;
    }
    return -1;
}

POSITION positionOf(int row) { return row < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(row) + 1); }
} // namespace

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    QTableView *view = View();
    return view ? positionOf(nextSelected(view, 0)) : nullptr;
}

int CListCtrl::GetNextSelectedItem(POSITION &position) const
{
    const int row = static_cast<int>(reinterpret_cast<intptr_t>(position)) - 1;
    QTableView *view = View();
    position = view ? positionOf(nextSelected(view, row + 1)) : nullptr;
    return row;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    QTableView *view = View();
    if (!view || item < 0 || item >= GetItemCount())
        return FALSE;
    if (mask & LVIS_SELECTED) {
        const QModelIndex cell = view->model()->index(item, 0);
        view->selectionModel()->select(cell, ((state & LVIS_SELECTED) ? QItemSelectionModel::Select
                                                                       : QItemSelectionModel::Deselect) |
                                                 QItemSelectionModel::Rows);
    }
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        view->selectionModel()->setCurrentIndex(view->model()->index(item, 0), QItemSelectionModel::NoUpdate);
    return TRUE;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    QTableView *view = View();
    if (!view || item < 0 || item >= GetItemCount())
        return 0;
    UINT state = 0;
    if (view->selectionModel()->isRowSelected(item, QModelIndex()))
        state |= LVIS_SELECTED;
    if (view->selectionModel()->currentIndex().row() == item)
        state |= LVIS_FOCUSED;
    return state & mask;
}
