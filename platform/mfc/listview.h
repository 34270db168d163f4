// The report-view list-view control's window: a table view over a
// ListModel that behaves as the list-view does where the program relies on
// it. Client coordinates start inside the border, with the header at the
// top; the rows start below it. The list tells its parent about label edits
// and its cells' drawing through WM_NOTIFY (which the parent reflects to the
// list's own object), and takes its paint message through the attached
// object's message map, whose default processing is the painting below.
#pragma once

#include "win32/commctrl.h"

#include <QPointer>
#include <QRegion>
#include <QTableView>

#include <memory>

class QLineEdit;

namespace mfc {

class ListModel;
class WindowData;
class LabelEditor;

// Pixels a row has beyond its font's height.
inline constexpr int kRowPadding = 4;
// Room a column title keeps on either side.
inline constexpr int kHeaderTextMargin = 6;

class ListView : public QTableView {
public:
    ListView(DWORD style, QWidget *parent);
    ~ListView() override;

    ListModel *listModel() const;

    DWORD extendedStyle() const { return m_extendedStyle; }
    void setExtendedStyle(DWORD style);

    // The title column `column` shows: whole, or cut with an ellipsis.
    QString shownTitle(int column) const;

    // The rows' area starts here, in client coordinates.
    QPoint viewportOrigin() const;
    bool subItemRect(int item, int subItem, int area, RECT *rect) const;
    // The row under the point, or -1; fills the hit-test flags.
    int subItemHitTest(LVHITTESTINFO *info) const;

    // Label editing: the editor window while an edit runs, else null.
    HWND editLabel(int item);
    HWND editControl() const;
    // Ends the running edit: `keep` hands the editor's text to the parent,
    // otherwise the edit counts as cancelled.
    void endLabelEdit(bool keep);
    // Where the editor sits (view coordinates), for tests.
    QLineEdit *editor() const;

    // The list's own painting of the paint under way, less the parts the
    // program has validated.
    void paintDefault();
    void validate(const RECT &rect);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class CellDelegate;
    friend class RowPanelStyle;
    friend class LabelEditor;

    void fitRowsToFont();
    WindowData *windowData() const;
    // Sends a notification to the parent window; 0 when there is none.
    LRESULT notify(NMHDR *header, UINT code) const;
    LRESULT customDraw(QPainter *painter, DWORD stage, int row, int subItem, const QRect &clientRect) const;
    // Paints one cell: true when the default drawing is to follow.
    bool beforeCell(QPainter *painter, const QModelIndex &index);
    QRegion paintableRegion() const;
    void placeEditor();
    void destroyEditor();
    void rowsInsertedAt(int first, int last);
    void rowsGoing(int first, int last);

    DWORD m_extendedStyle = 0;

    // Label edit under way.
    QPointer<LabelEditor> m_editor;
    std::unique_ptr<WindowData> m_editorWindow;
    int m_editRow = -1;
    bool m_ending = false;

    // Paint under way.
    QPaintEvent *m_paintEvent = nullptr;
    bool m_defaultPainted = false;
    QRegion m_validated;
    LRESULT m_paintStage = 0;
    int m_itemRow = -1;
    LRESULT m_itemStage = 0;
};

} // namespace mfc
