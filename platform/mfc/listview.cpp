/*
 * Runs a report-view list on a table view: a header that ends over-long titles with three dots, a
 * style and a cell delegate that route painting through the owner's NM_CUSTOMDRAW stages, and an
 * in-place editor for first-column labels. paintEvent either sends WM_PAINT to an attached object
 * with its own handler or paints by default. paintDefault raises the prepaint stage, then each
 * cell asks beforeCell for item and sub-item stages. Label edits run from editLabel to
 * endLabelEdit, both told to the parent as WM_NOTIFY, while model and scroll signals keep the
 * editor's row in step.
 */
#include "mfc/listview.h"

#include "mfc/dc.h"
#include "mfc/dialogwindow.h"
#include "mfc/gdi.h"
#include "mfc/listmodel.h"
#include "mfc/windowdata.h"
#include "mfc/wnd.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <string>

namespace mfc {

namespace {

// RECT's right and bottom edges lie outside the rectangle, so the width is right minus left.
QRect toQRect(const RECT &rect) { return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top); }

} // namespace

// The list's label editor: Enter keeps the text, Escape cancels, and losing
// the focus ends the edit as Enter does (a menu popping up does not count).
class LabelEditor : public QLineEdit {
public:
    explicit LabelEditor(ListView *list) : QLineEdit(list), m_list(list)
    {
        setProperty(kWantsAllKeys, true);
        setFrame(false);
        setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid black; padding: 0px; }"));
    }

    // Cleared before the editor is deleted or the list is destroyed, so that key and focus events
    // after that reach no list.
    ListView *m_list;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if (m_list && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            m_list->endLabelEdit(true);
            return;
        }
        if (m_list && key == Qt::Key_Escape) {
            m_list->endLabelEdit(false);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        // When endLabelEdit hands the focus back to the list, this runs again; endLabelEdit's
        // m_ending flag keeps that second call from ending the edit twice.
        QLineEdit::focusOutEvent(event);
        if (m_list && event->reason() != Qt::PopupFocusReason)
            m_list->endLabelEdit(true);
    }
};

// Every cell goes through the list's custom draw before its default drawing.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(ListView *list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        // Only while the program has validated part of the paint: cells are then clipped to what
        // remains of the paint region, so they do not cover what the program drew there.
        if (!m_list->m_validated.isEmpty())
            painter->setClipRegion(m_list->paintableRegion(), Qt::IntersectClip);
        // beforeCell returns false when the custom draw asked to skip the default drawing of this
        // item or sub-item.
        if (m_list->beforeCell(painter, index))
            QStyledItemDelegate::paint(painter, option, index);
        painter->restore();
    }

private:
    ListView *m_list;
};

// The view fills a selected row before its cells are drawn; while the
// program draws the cells itself, that fill is not the list's drawing.
class RowPanelStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_PanelItemViewRow) {
            // When the prepaint answer asked for item notifications, the selected-row fill is left
            // out.
            if (auto *list = dynamic_cast<const ListView *>(widget); list && list->m_paintStage & CDRF_NOTIFYITEMDRAW)
                return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// The column headings as the header control draws them: a title too wide
// for its column ends with an ellipsis. The toolkit's header cuts it
// mid-letter instead, whatever its elide mode says, so the titles are drawn
// here over the style's empty sections.
class ColumnHeader : public QHeaderView {
public:
    explicit ColumnHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

    QString shownTitle(int logicalIndex) const
    {
        const QString title = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        // The room is the section less a margin on each side, never below 0.
        return EndEllipsis(fontMetrics(), title, std::max(0, sectionSize(logicalIndex) - 2 * kHeaderTextMargin));
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

        const QVariant alignment = model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
        const Qt::Alignment align = alignment.isValid() ? alignment.value<Qt::Alignment>() : defaultAlignment();
        painter->save();
        // The button text colour, taken from the Disabled group while the header is disabled.
        painter->setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter->drawText(rect.adjusted(kHeaderTextMargin, 0, -kHeaderTextMargin, 0),
                          static_cast<int>(align) | Qt::TextSingleLine, shownTitle(logicalIndex));
        painter->restore();
    }
};

ListView::ListView(DWORD style, QWidget *parent) : QTableView(parent)
{
    setHorizontalHeader(new ColumnHeader(this));
    auto *rowStyle = new RowPanelStyle;
    // The style is parented to the view so that it is deleted with it; setStyle does not take
    // ownership.
    rowStyle->setParent(this);
    setStyle(rowStyle);
    auto *model = new ListModel(this);
    setModel(model);
    setItemDelegate(new CellDelegate(this));
    verticalHeader()->hide();
    // Uniform rows keep long lists fast.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fitRowsToFont();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A click on a heading tells the owner at most; it selects nothing.
    horizontalHeader()->setSectionsClickable(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                             : QAbstractItemView::ExtendedSelection);
    // The table never starts an edit itself; labels are edited only through editLabel.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setTabKeyNavigation(false);
    if (!(style & WS_BORDER))
        setFrameShape(QFrame::NoFrame);

    // The edit follows its row; removing the row cancels it, scrolling
    // ends it.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsInsertedAt(first, last); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsGoing(first, last); });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { endLabelEdit(false); });
    // Scrolling ends the edit with keep set, as Enter does.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { endLabelEdit(true); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { endLabelEdit(true); });
}

ListView::~ListView()
{
    // The editor's window record goes before the widgets do.
    if (m_editor)
        m_editor->m_list = nullptr;
    m_editorWindow.reset();
}

QString ListView::shownTitle(int column) const
{
    // Relies on the constructor having installed a ColumnHeader as the horizontal header.
    return static_cast<const ColumnHeader *>(horizontalHeader())->shownTitle(column);
}

void ListView::fitRowsToFont()
{
    // A row is as tall as the list-view makes it: the font's height and a
    // little room. The toolkit would raise it to its header's minimum.
    const int height = fontMetrics().height() + kRowPadding;
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

void ListView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // The dialog gives the list its font after building it.
    if (event->type() == QEvent::FontChange)
        fitRowsToFont();
}

ListModel *ListView::listModel() const { return static_cast<ListModel *>(model()); }

WindowData *ListView::windowData() const { return WindowData::FromWidget(this); }

void ListView::setExtendedStyle(DWORD style)
{
    m_extendedStyle = style;
    // Only LVS_EX_GRIDLINES changes the drawing here; the other bits are only kept for
    // GetExtendedStyle.
    setShowGrid(style & LVS_EX_GRIDLINES);
}

// The offset from client coordinates, which start at the contents rect inside the frame, to the
// viewport where rows are drawn below the header. For example, with a viewport at (1,21) and
// contents at (1,1) the origin is (0,20), and client y 25 is viewport y 5.
QPoint ListView::viewportOrigin() const { return viewport()->pos() - contentsRect().topLeft(); }

bool ListView::subItemRect(int item, int subItem, int area, RECT *rect) const
{
    const ListModel *data = listModel();
    if (!rect || item < 0 || item >= data->rowCount() || subItem < 0 || subItem >= data->columnCount())
        return false;
    const QPoint origin = viewportOrigin();
    const int top = rowViewportPosition(item) + origin.y();
    // Taken from the view, so the rectangle follows scrolling and can lie outside the client area
    // for rows scrolled out of sight.
    const int bottom = top + rowHeight(item);
    int left = columnViewportPosition(subItem) + origin.x();
    int right = left + columnWidth(subItem);
    switch (area) {
    // For any sub-item other than 0, LVIR_BOUNDS is just the cell.
    case LVIR_BOUNDS:
        // The bounds of the item itself are those of its whole row.
        if (subItem == 0) {
            for (int column = 0; column < data->columnCount(); ++column) {
                const int start = columnViewportPosition(column) + origin.x();
                left = std::min(left, start);
                right = std::max(right, start + columnWidth(column));
            }
        }
        break;
    case LVIR_ICON:
        // The list has no image list: the icon area is empty.
        right = left;
        break;
    case LVIR_LABEL:
    case LVIR_SELECTBOUNDS:
        break;
    default:
        return false;
    }
    *rect = RECT{left, top, right, bottom};
    return true;
}

int ListView::subItemHitTest(LVHITTESTINFO *info) const
{
    if (!info)
        return -1;
    info->flags = 0;
    info->iItem = -1;
    info->iSubItem = 0;
    // QRect's right and bottom are its last pixels inside, so a point on them still counts as
    // within the client area.
    const QRect client(QPoint(0, 0), contentsRect().size());
    const POINT pt = info->pt;
    if (pt.x < client.left())
        info->flags |= LVHT_TOLEFT;
    else if (pt.x > client.right())
        info->flags |= LVHT_TORIGHT;
    if (pt.y < client.top())
        info->flags |= LVHT_ABOVE;
    else if (pt.y > client.bottom())
        info->flags |= LVHT_BELOW;
    // A point outside the client area reports only its direction flags, with item -1.
    if (info->flags)
        return -1;
    const QPoint inRows = QPoint(pt.x, pt.y) - viewportOrigin();
    // A point over the header has a negative viewport y and hits no row.
    const int row = inRows.y() < 0 ? -1 : rowAt(inRows.y());
    const int column = columnAt(inRows.x());
    // A point below the last row, or right of the last column, is LVHT_NOWHERE.
    if (row < 0 || column < 0) {
        info->flags = LVHT_NOWHERE;
        return -1;
    }
    info->flags = LVHT_ONITEMLABEL;
    info->iItem = row;
    info->iSubItem = column;
    return row;
}

// --- notifications ---

LRESULT ListView::notify(NMHDR *header, UINT code) const
{
    WindowData *data = windowData();
    if (!data || !data->parent())
        return 0;
    header->hwndFrom = data->hwnd();
    header->idFrom = static_cast<UINT_PTR>(data->id());
    header->code = code;
    // The header is filled in here, so every notification names this list's window and control id;
    // the parent's reply is returned as it stands.
    return SendMessageA(data->parent()->hwnd(), WM_NOTIFY, static_cast<WPARAM>(data->id()),
                        reinterpret_cast<LPARAM>(header));
}

LRESULT ListView::customDraw(QPainter *painter, DWORD stage, int row, int subItem, const QRect &clientRect) const
{
    WindowData *data = windowData();
    // CDRF_DODEFAULT asks for no further stages, so a list without a parent draws by default.
    if (!data || !data->parent())
        return CDRF_DODEFAULT;
    painter->save();
    // The program draws in client coordinates, with the list's font, in
    // the window's colours on a transparent background.
    painter->translate(-viewportOrigin());
    painter->setFont(font());
    PainterDC dc(painter);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkColor(GetSysColor(COLOR_WINDOW));
    dc.SetBkMode(TRANSPARENT);
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = stage;
    draw.nmcd.hdc = dc.GetSafeHdc();
    draw.nmcd.rc = RECT{clientRect.left(), clientRect.top(), clientRect.left() + clientRect.width(),
                        clientRect.top() + clientRect.height()};
    // The prepaint stage, with row -1, reports item 0 and no state bits.
    draw.nmcd.dwItemSpec = row < 0 ? 0 : static_cast<DWORD_PTR_T>(row);
    if (row >= 0 && selectionModel()->isRowSelected(row, QModelIndex()))
        draw.nmcd.uItemState |= CDIS_SELECTED;
    if (row >= 0 && selectionModel()->currentIndex().row() == row && hasFocus())
        draw.nmcd.uItemState |= CDIS_FOCUS;
    draw.clrText = dc.GetTextColor();
    draw.clrTextBk = dc.GetBkColor();
    draw.iSubItem = subItem;
    const LRESULT result = notify(&draw.nmcd.hdr, NM_CUSTOMDRAW);
    // Restored after the parent has drawn, so its pen, font or clip changes do not carry into the
    // default drawing.
    painter->restore();
    return result;
}

// --- painting ---

void ListView::paintEvent(QPaintEvent *event)
{
    // m_paintEvent marks a paint under way, since paintDefault, validate and paintableRegion act
    // only while it is set. m_validated starts empty for each paint and is cleared again after it.
    m_paintEvent = event;
    m_defaultPainted = false;
    m_validated = QRegion();
    WindowData *data = windowData();
    CWnd *object = data ? data->attached() : nullptr;
    // An attached object with its own WM_PAINT handler draws the list; it gets the default drawing
    // only by passing WM_PAINT on to DefWindowProc, which calls paintDefault.
    if (object && object->HasMessageHandler(WM_PAINT)) {
        PaintScope scope(viewport());
        SendMessageA(data->hwnd(), WM_PAINT, 0, 0);
    } else {
        paintDefault();
    }
    m_paintEvent = nullptr;
    m_validated = QRegion();
}

void ListView::paintDefault()
{
    // Runs at most once per paint event, and not at all outside one.
    if (!m_paintEvent || m_defaultPainted)
        return;
    m_defaultPainted = true;
    m_itemRow = -1;
    {
        QPainter painter(viewport());
        const QRect rows(viewportOrigin(), viewport()->size());
        // The prepaint answer decides for the whole paint whether cells ask for item stages and
        // whether the selected-row fill is drawn.
        m_paintStage = customDraw(&painter, CDDS_PREPAINT, -1, 0, rows);
    }
    // The prepaint painter is closed by now, before the table opens its own on the viewport.
    QTableView::paintEvent(m_paintEvent);
}

void ListView::validate(const RECT &rect)
{
    // The rectangle arrives in client coordinates and is moved into viewport coordinates to match
    // the paint region.
    if (m_paintEvent)
        m_validated += toQRect(rect).translated(-viewportOrigin());
}

QRegion ListView::paintableRegion() const { return m_paintEvent ? m_paintEvent->region() - m_validated : QRegion(); }

bool ListView::beforeCell(QPainter *painter, const QModelIndex &index)
{
    if (!(m_paintStage & CDRF_NOTIFYITEMDRAW))
        return true;
    const int row = index.row();
    RECT rect{};
    // The item stage is raised only when the row differs from the last cell's row; its answer is
    // reused for the following cells of that row.
    if (row != m_itemRow) {
        m_itemRow = row;
        subItemRect(row, 0, LVIR_BOUNDS, &rect);
        m_itemStage = customDraw(painter, CDDS_ITEMPREPAINT, row, 0, toQRect(rect));
    }
    // CDRF_SKIPDEFAULT at the item stage skips the default drawing of each following cell of the
    // row.
    if (m_itemStage & CDRF_SKIPDEFAULT)
        return false;
    if (!(m_itemStage & CDRF_NOTIFYSUBITEMDRAW))
        return true;
    subItemRect(row, index.column(), LVIR_LABEL, &rect);
    // Sub-item stages are raised only when the item stage asked for them with
    // CDRF_NOTIFYSUBITEMDRAW.
    const LRESULT result = customDraw(painter, CDDS_ITEMPREPAINT | CDDS_SUBITEM, row, index.column(), toQRect(rect));
    return !(result & CDRF_SKIPDEFAULT);
}

void ListView::keyPressEvent(QKeyEvent *event)
{
    // F2 edits the focused item's label, as the list-view's own key does.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        if (currentIndex().isValid())
            editLabel(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

// --- label editing ---

HWND ListView::editLabel(int item)
{
    WindowData *data = windowData();
    if (!data)
        return nullptr;
    // Any edit already under way ends first, keeping its text.
    endLabelEdit(true);
    ListModel *rows = listModel();
    // No edit starts without LVS_EDITLABELS in the window's style, a row in range and at least one
    // column.
    if (!(data->style() & LVS_EDITLABELS) || item < 0 || item >= rows->rowCount() || rows->columnCount() == 0)
        return nullptr;
    scrollTo(rows->index(item, 0));

    // The editor exists, holding the item's label, before the parent hears
    // of the edit, so that the parent can take it over.
    auto *editor = new LabelEditor(this);
    editor->hide();
    editor->setFont(font());
    const std::string label = rows->text(item, 0).toStdString();
    editor->setText(QString::fromUtf8(label.c_str()));
    m_editor = editor;
    // The editor gets its own window record, an edit-control child of the list, whose handle is
    // what editLabel and editControl return.
    m_editorWindow = std::make_unique<WindowData>(editor, WindowKind::Edit, 0,
                                                  WS_CHILD | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL, data);
    m_editRow = item;

    std::string buffer = label;
    NMLVDISPINFO info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = item;
    info.item.iSubItem = 0;
    info.item.pszText = buffer.data();
    info.item.cchTextMax = static_cast<int>(buffer.size()) + 1;
    // A nonzero reply cancels the edit; so does the editor being gone after the notification, for
    // example because the edit was ended during it.
    if (notify(&info.hdr, LVN_BEGINLABELEDIT) != 0 || !m_editor) {
        destroyEditor();
        return nullptr;
    }
    placeEditor();
    connect(editor, &QLineEdit::textChanged, this, [this] { placeEditor(); });
    editor->show();
    editor->raise();
    editor->setFocus(Qt::MouseFocusReason);
    editor->selectAll();
    // The handle is null if the window record went in the steps above.
    return m_editorWindow ? m_editorWindow->hwnd() : nullptr;
}

HWND ListView::editControl() const { return m_editorWindow ? m_editorWindow->hwnd() : nullptr; }

QLineEdit *ListView::editor() const { return m_editor; }

void ListView::placeEditor()
{
    RECT label{};
    if (!m_editor || !m_editorWindow || !subItemRect(m_editRow, 0, LVIR_LABEL, &label))
        return;
    // As wide as its text and a little more, within the client area; the
    // editor grows as the text does.
    const QFontMetrics metrics(m_editor->font());
    // For example, a 60-pixel text with an average character width of 7 wants 60 + 14 + 4 = 78
    // pixels. That is cut to the room right of the label, but never below four average characters,
    // which is 28 here.
    const int wanted = metrics.horizontalAdvance(m_editor->text()) + 2 * metrics.averageCharWidth() + 4;
    const int room = contentsRect().width() - label.left;
    WINDOWPOS position{};
    position.hwnd = m_editorWindow->hwnd();
    position.x = label.left;
    position.y = label.top;
    position.cx = std::max(4 * metrics.averageCharWidth(), std::min(wanted, room));
    position.cy = label.bottom - label.top;
    position.flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // The editor window hears WM_WINDOWPOSCHANGING first and may change the position before it is
    // applied; it may also end the edit, hence the check on m_editor.
    SendMessageA(position.hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    if (m_editor)
        m_editor->setGeometry(
            QRect(QPoint(position.x, position.y) + contentsRect().topLeft(), QSize(position.cx, position.cy)));
}

void ListView::endLabelEdit(bool keep)
{
    // m_ending blocks the re-entry that the focus change and the notification below can cause.
    if (!m_editor || !m_editorWindow || m_ending)
        return;
    m_ending = true;
    std::string text = m_editor->text().toStdString();
    NMLVDISPINFO info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = m_editRow;
    info.item.iSubItem = 0;
    // A cancelled edit sends a null text, so the parent's reply matters only for a kept edit.
    info.item.pszText = keep ? text.data() : nullptr;
    info.item.cchTextMax = keep ? static_cast<int>(text.size()) + 1 : 0;
    const LRESULT accepted = notify(&info.hdr, LVN_ENDLABELEDIT);
    // The label changes only when the parent accepts with a nonzero reply; the model then queues
    // the row's change for the views.
    if (accepted && keep)
        listModel()->setText(m_editRow, 0, QString::fromUtf8(text.c_str()));
    // Ended from the editor's keys: the list takes the focus back.
    if (m_editor && m_editor->hasFocus())
        setFocus(Qt::OtherFocusReason);
    destroyEditor();
    m_ending = false;
}

void ListView::destroyEditor()
{
    // The window goes at once (an object still attached to it is detached);
    // the widget goes once the event that ended the edit is done with it.
    m_editorWindow.reset();
    if (m_editor) {
        m_editor->m_list = nullptr;
        m_editor->hide();
        m_editor->deleteLater();
    }
    m_editor = nullptr;
    m_editRow = -1;
}

void ListView::rowsInsertedAt(int first, int last)
{
    // Rows inserted at or above the edited row push it down by their count; two rows inserted at 3
    // move an edit on row 5 to row 7.
    if (m_editor && m_editRow >= first) {
        m_editRow += last - first + 1;
        placeEditor();
    }
}

void ListView::rowsGoing(int first, int last)
{
    if (!m_editor)
        return;
    // Removing rows 1 to 2 moves an edit on row 6 up to row 4.
    if (m_editRow >= first && m_editRow <= last)
        endLabelEdit(false);
    else if (m_editRow > last)
        m_editRow -= last - first + 1;
}

} // namespace mfc
