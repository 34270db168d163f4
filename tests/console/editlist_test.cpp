// The record list of the full edition's main dialog, clicked, typed into
// and looked at as a person would.
#include "vxlprogramtest.h"

#include "cellsteps.h"
#include "console/editlistctrl.h"
#include "console/texts.h"
#include "guitest.h"
#include "mfc/gdi.h"
#include "mfc/listview.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <iterator>
#include <random>
#include <string>

namespace {

// Each test runs the program's dialog through runProgram and drives its record list with real
// mouse and key events on the list's Qt view. It then checks the list's four current-cell fields
// and the pixels the list paints.
class EditListTest : public ProgramTest {
protected:
    // The seven English columns, as the language switch gives them, and
    // `rows` records as the receiver writes them (references on even rows).
    static void fill(CEditListCtrl &list, int rows)
    {
        // Language 0 supplies the titles, formats and widths. Both loops read exactly seven
        // entries, so the layout must hold at least seven.
        const ColumnLayout *columns = ColumnsForLanguage(0);
        for (int column = 0; column < 7; ++column)
            list.InsertColumn(column, columns[column].title, columns[column].format);
        for (int column = 0; column < 7; ++column)
            list.SetColumnWidth(column, columns[column].width);
        // Full-row selection makes a click on any cell select its whole row, which is what
        // selectedRows reports.
        list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        for (int row = 0; row < rows; ++row)
            addRecord(list, row);
    }

    static void addRecord(CEditListCtrl &list, int row)
    {
        // Even rows (0, 2, ...) carry a reference level and a loss; odd rows leave columns 3 and 5
        // empty. So row 1, column 3 starts empty, as the first test expects.
        const bool reference = row % 2 == 0;
        // Column 0 holds the record number counted from 1: row 2 shows "3", the text the
        // record-number edit expects to see.
        list.InsertItem(row, std::to_string(row + 1).c_str(), 0);
        list.SetItemText(row, 1, "2018-09-20  14:05  ");
        list.SetItemText(row, 2, "1310");
        list.SetItemText(row, 3, reference ? "-3.25dBm" : "");
        list.SetItemText(row, 4, "-10.50dBm");
        list.SetItemText(row, 5, reference ? "-7.25dB" : "");
        // Column 6 starts empty on every row; tests type into it, and the highlight test uses it
        // as its empty cell.
        list.SetItemText(row, 6, "");
    }

    // Clicks and paints land on the viewport. A position from GetSubItemRect must have
    // viewportOrigin subtracted before it indexes this widget or its grabbed image.
    static QWidget *rows(CEditListCtrl &list) { return list.View()->viewport(); }
    static QLineEdit *editor(CEditListCtrl &list) { return list.View()->editor(); }

    // LVIR_LABEL gives the label area and LVIR_BOUNDS the whole cell. A failed lookup is recorded
    // as a test failure, but the rect is still returned.
    static CRect cell(CEditListCtrl &list, int row, int column, int area = LVIR_LABEL)
    {
        CRect rect;
        EXPECT_TRUE(list.GetSubItemRect(row, column, area, rect));
        return rect;
    }

    static QPoint middleOf(CEditListCtrl &list, int row, int column) { return cellsteps::MiddleOf(list, row, column); }
    static void clickAt(QWidget *widget, QPoint at) { cellsteps::ClickAt(widget, at); }
    static void clickCell(CEditListCtrl &list, int row, int column) { cellsteps::ClickCell(list, row, column); }

    // Whether losing focus clears the current cell depends on where the pointer is, so tests place
    // it first. Inside means the widget's centre; outside means (3, 3) of the window, taken to lie
    // off the list.
    static void pointerOver(QWidget *widget) { QTest::mouseMove(widget, widget->rect().center()); }
    static void pointerOutside(QWidget *window) { QTest::mouseMove(window, QPoint(3, 3)); }

    // Splits the system COLORREF into red, green and blue and builds an opaque QRgb, so it
    // compares directly with pixels grabbed from the view.
    static QRgb colourOf(int systemColour)
    {
        const COLORREF colour = GetSysColor(systemColour);
        return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)).rgb();
    }

    // An edit counts as running while the list reports an edit control; ending the edit with
    // Return or Escape takes it away.
    static bool isEditing(CEditListCtrl &list) { return list.GetEditControl() != nullptr; }

    // Checks all four current-cell fields together. The values -1, -1, FALSE, FALSE are the
    // cleared state.
    static void expectCurrentCell(const CEditListCtrl &list, int row, int column, BOOL selected, BOOL active)
    {
        EXPECT_EQ(list.m_nEditRow, row);
        EXPECT_EQ(list.m_nEditColumn, column);
        EXPECT_EQ(list.m_bCellSelected, selected);
        EXPECT_EQ(list.m_bActive, active);
    }

    // Walks the selection positions in order. With full-row selection, a click in a row yields
    // just that row's index.
    static std::vector<int> selectedRows(CEditListCtrl &list)
    {
        std::vector<int> selected;
        for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;)
            selected.push_back(list.GetNextSelectedItem(pos));
        return selected;
    }

    // Types over the editor's text and presses a key to end the edit.
    static void typeAndEnd(CEditListCtrl &list, const char *text, Qt::Key key)
    {
        QLineEdit *edit = editor(list);
        // On failure, ASSERT_NE returns from this helper only; the calling test carries on.
        ASSERT_NE(edit, nullptr);
        // Selecting everything first makes the typed text replace what the cell held, rather than
        // append to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, key);
    }
};

TEST_F(EditListTest, FirstClickSelectsTheCellSecondEditsItOverTheCellAndEnterStoresIntoThatCell)
{
    // The body gets the live dialog and its top-level window, and must end the dialog itself with
    // EndDialog.
    runProgram([](CDRQDlg &dlg, QWidget *window) {
        CEditListCtrl &list = dlg.m_list;
        fill(list, 4);
        EXPECT_TRUE(list.GetStyle() & LVS_EDITLABELS);

        // First click: the cell becomes current and selected and its row is selected, but no
        // editor opens.
        clickCell(list, 1, 3);
        expectCurrentCell(list, 1, 3, TRUE, TRUE);
        EXPECT_FALSE(isEditing(list));
        EXPECT_EQ(selectedRows(list), std::vector<int>{1});
        guitest::SaveScreenshot(window, "editlist_cell_selected");

        // A second click on the already selected cell opens the editor over that cell. The editor
        // holds the cell's text, empty here because row 1 is odd.
        clickCell(list, 1, 3);
        ASSERT_TRUE(isEditing(list));
        QLineEdit *edit = editor(list);
        EXPECT_EQ(guitest::Utf8(edit->text()), "");
        EXPECT_TRUE(edit->hasFocus());
        const CRect bounds = cell(list, 1, 3, LVIR_BOUNDS);
        // The editor sits 4 pixels in from the cell's left edge and at its top. Both are measured
        // in view coordinates, after removing the frame given by contentsRect.
        EXPECT_EQ(edit->x() - list.View()->contentsRect().left(), bounds.left + 4);
        EXPECT_EQ(edit->y() - list.View()->contentsRect().top(), bounds.top);
        guitest::SaveScreenshot(window, "editlist_editing");
        guitest::SaveScreenshot(list.View(), "editlist_editing_view");
        // Right of the narrower editor the cell shows the window colour,
        // not the highlight under it.
        const int besideEditor = edit->geometry().right() + 3 - list.View()->contentsRect().left();
        // The highlight of an empty text ends 41 + 10 past the cell's left edge. The probe 3
        // pixels right of the editor must fall before that end, or the colour check would prove
        // nothing.
        ASSERT_LT(besideEditor, bounds.left + 41 + 10);
        // Cell coordinates become viewport pixels by subtracting the scroll origin, sampled at the
        // row's vertical middle.
        const QPoint origin = list.View()->viewportOrigin();
        const QImage shown = rows(list)->grab().toImage();
        EXPECT_EQ(shown.pixel(besideEditor - origin.x(), (bounds.top + bounds.bottom) / 2 - origin.y()),
                  colourOf(COLOR_WINDOW));

        // Return stores the typed text into row 1, column 3; column 0 still shows "2".
        typeAndEnd(list, "-2.00dBm", Qt::Key_Return);
        // QTRY_COMPARE keeps processing events until the comparison holds or a timeout passes.
        QTRY_COMPARE(isEditing(list), false);
        EXPECT_EQ(list.GetItemText(1, 3), "-2.00dBm");
        EXPECT_EQ(list.GetItemText(1, 0), "2");
        // Ended over the list: the cell stays selected, and one more click
        // on it edits it again.
        expectCurrentCell(list, 1, 3, TRUE, TRUE);
        EXPECT_TRUE(list.View()->hasFocus());
        // Return reached the editor, not the dialog's default button, so the dialog is still
        // shown.
        EXPECT_TRUE(window->isVisible());
        // The cell stayed selected, so a single click now edits it and shows the stored text.
        clickCell(list, 1, 3);
        ASSERT_TRUE(isEditing(list));
        EXPECT_EQ(guitest::Utf8(editor(list)->text()), "-2.00dBm");
        // Escape ends this edit; a later test shows that Escape keeps a cell's previous text.
        typeAndEnd(list, "", Qt::Key_Escape);

        // The record number cell is edited like any other.
        clickCell(list, 2, 0);
        // The first click made row 2, column 0 current; this second click edits it, showing "3"
        // because records are numbered from 1.
        clickCell(list, 2, 0);
        ASSERT_TRUE(isEditing(list));
        EXPECT_EQ(guitest::Utf8(editor(list)->text()), "3");
        EXPECT_EQ(editor(list)->x() - list.View()->contentsRect().left(), cell(list, 2, 0).left + 4);
        // Keypad Enter ends an edit like Return, and only row 2, column 0 changes.
        typeAndEnd(list, "30", Qt::Key_Enter);
        QTRY_COMPARE(list.GetItemText(2, 0), CString("30"));
        EXPECT_EQ(list.GetItemText(2, 4), "-10.50dBm");
        dlg.EndDialog(IDOK);
    });
}

TEST_F(EditListTest, AClickElsewhereInTheListStoresTheEditFirstAndAClickBesideTheEditorEditsAgain)
{
    runProgram([](CDRQDlg &dlg, QWidget *) {
        CEditListCtrl &list = dlg.m_list;
        fill(list, 3);
        clickCell(list, 0, 6);
        clickCell(list, 0, 6);
        ASSERT_TRUE(isEditing(list));
        // The notes cell was empty, so the editor holds just "first".
        QTest::keyClicks(editor(list), "first");

        // Another cell: the edit is stored where it was, the click then
        // makes that other cell current without editing it.
        clickCell(list, 2, 6);
        EXPECT_EQ(list.GetItemText(0, 6), "first");
        EXPECT_EQ(list.GetItemText(2, 6), "");
        // The click that stored the edit also made row 2 current and selected, but it takes one
        // more click to edit it.
        expectCurrentCell(list, 2, 6, TRUE, TRUE);
        EXPECT_FALSE(isEditing(list));

        // The same cell, right of the editor: stored, and edited again.
        clickCell(list, 2, 6);
        ASSERT_TRUE(isEditing(list));
        QTest::keyClicks(editor(list), "second");
        const CRect rect = cell(list, 2, 6);
        // Takes a point 3 pixels in from the label's right edge, in viewport coordinates. The
        // assertion checks that it lies right of the editor: inside the cell but off the editor.
        const QPoint beside = QPoint(rect.right - 3, (rect.top + rect.bottom) / 2) - list.View()->viewportOrigin();
        ASSERT_GT(beside.x() + list.View()->viewportOrigin().x(),
                  editor(list)->geometry().right() - list.View()->contentsRect().left());
        // Clicking beside the editor stores "second". Since the cell is still selected, the same
        // click starts a new edit that shows the stored text.
        clickAt(rows(list), beside);
        EXPECT_EQ(list.GetItemText(2, 6), "second");
        ASSERT_TRUE(isEditing(list));
        EXPECT_EQ(guitest::Utf8(editor(list)->text()), "second");

        // F2 edits the focused row's current cell, as the list's own key.
        typeAndEnd(list, "third", Qt::Key_Return);
        QTest::keyClick(list.View(), Qt::Key_F2);
        ASSERT_TRUE(isEditing(list));
        EXPECT_EQ(guitest::Utf8(editor(list)->text()), "third");

        // The dialog may end while an edit runs.
        dlg.EndDialog(IDOK);
    });
}

TEST_F(EditListTest, EscapeLeavesTheCellAsItWasAndTheDialogOpen)
{
    runProgram([](CDRQDlg &dlg, QWidget *window) {
        CEditListCtrl &list = dlg.m_list;
        fill(list, 3);
        clickCell(list, 0, 4);
        clickCell(list, 0, 4);
        ASSERT_TRUE(isEditing(list));
        // Row 0, column 4 starts with "-10.50dBm", so the editor opens holding it.
        EXPECT_EQ(guitest::Utf8(editor(list)->text()), "-10.50dBm");
        typeAndEnd(list, "typed", Qt::Key_Escape);
        QTRY_COMPARE(isEditing(list), false);
        EXPECT_EQ(list.GetItemText(0, 4), "-10.50dBm");
        EXPECT_EQ(list.GetItemText(0, 0), "1");
        // Escape leaves the cell current and selected and does not close the dialog.
        expectCurrentCell(list, 0, 4, TRUE, TRUE);
        EXPECT_TRUE(window->isVisible());
        dlg.EndDialog(IDOK);
    });
}

// Stands in for a button's command: it takes the button's click, reflected,
// and notes what the list holds at that moment.
class CCommandProbe : public CButton {
    DECLARE_MESSAGE_MAP()

public:
    // Set by the test before any click; OnClicked uses it without a check.
    CEditListCtrl *list = nullptr;
    // Row 0, column 6 as read at each click, in order.
    std::vector<std::string> seen;

    // Reads the list at the moment the click arrives, so the entries show whether the edit was
    // stored before the command ran.
    void OnClicked() { seen.push_back(std::string(list->GetItemText(0, 6))); }
};

BEGIN_MESSAGE_MAP(CCommandProbe, CButton)
    {
        // Matches the click notification reflected back to the button: kReflectBase plus
        // WM_COMMAND, with code BN_CLICKED. The thunk calls OnClicked and returns 0.
        mfc::kReflectBase + WM_COMMAND, BN_CLICKED, 0, MFC_THUNK(self_->OnClicked(); return 0;)
    }
    ,
END_MESSAGE_MAP()

TEST_F(EditListTest, ClickingAButtonWhileEditingStoresTheTextBeforeTheCommandAndClearsTheCurrentCell)
{
    runProgram([](CDRQDlg &dlg, QWidget *window) {
        CEditListCtrl &list = dlg.m_list;
        fill(list, 3);
        CCommandProbe probe;
        probe.list = &list;
        // Takes over the dialog's time-set button so its click reaches the probe. It is released
        // with UnsubclassWindow before the dialog ends.
        ASSERT_TRUE(probe.SubclassDlgItem(IDC_BTN_TIME_SET, &dlg));

        clickCell(list, 0, 6);
        clickCell(list, 0, 6);
        ASSERT_TRUE(isEditing(list));
        QTest::keyClicks(editor(list), "fibre 7");
        QWidget *save = guitest::Control(window, IDC_BTN_TIME_SET);
        clickAt(save, save->rect().center());

        // A single entry holding the typed text shows the store happened once, before the command
        // handler read the cell.
        EXPECT_EQ(probe.seen, std::vector<std::string>{"fibre 7"});
        EXPECT_FALSE(isEditing(list));
        // The pointer ended on the button, outside the list, so the current cell is cleared.
        expectCurrentCell(list, -1, -1, FALSE, FALSE);
        // Releases the control while the dialog still exists and before probe goes out of scope.
        probe.UnsubclassWindow();
        dlg.EndDialog(IDOK);
    });
}

TEST_F(EditListTest, EndingAnEditOrLeavingTheListClearsTheCurrentCellOnlyWithThePointerOutside)
{
    runProgram([](CDRQDlg &dlg, QWidget *window) {
        CEditListCtrl &list = dlg.m_list;
        fill(list, 3);
        QWidget *view = list.View();

        // Enter with the pointer outside the list: stored, cell cleared.
        clickCell(list, 1, 2);
        clickCell(list, 1, 2);
        ASSERT_TRUE(isEditing(list));
        // Moves the pointer off the list before Return, so ending the edit also clears the current
        // cell.
        pointerOutside(window);
        typeAndEnd(list, "1550", Qt::Key_Return);
        QTRY_COMPARE(list.GetItemText(1, 2), CString("1550"));
        expectCurrentCell(list, -1, -1, FALSE, FALSE);

        // Tabbing away with the pointer over the list keeps the cell...
        clickCell(list, 2, 1);
        // The pointer is still where the click left it, on the list.
        QTest::keyClick(view, Qt::Key_Tab);
        ASSERT_FALSE(view->hasFocus());
        expectCurrentCell(list, 2, 1, TRUE, TRUE);
        // ...and with the pointer elsewhere clears it.
        clickCell(list, 2, 1);
        pointerOutside(window);
        QTest::keyClick(view, Qt::Key_Tab);
        ASSERT_FALSE(view->hasFocus());
        expectCurrentCell(list, -1, -1, FALSE, FALSE);

        // Switching to another application keeps the cell, the pointer
        // outside the list or not.
        clickCell(list, 0, 1);
        pointerOutside(window);
        // No active window stands in for another application taking over; WaitFor keeps polling
        // until the view has lost focus.
        QApplication::setActiveWindow(nullptr);
        ASSERT_TRUE(guitest::WaitFor([&] { return !view->hasFocus(); }));
        expectCurrentCell(list, 0, 1, TRUE, TRUE);
        // Reactivating the window gives focus back to the view, and the cell is still current.
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(guitest::WaitFor([&] { return view->hasFocus(); }));
        expectCurrentCell(list, 0, 1, TRUE, TRUE);
        // The pointer is still outside the list, so this Tab clears the cell.
        QTest::keyClick(view, Qt::Key_Tab);
        expectCurrentCell(list, -1, -1, FALSE, FALSE);

        // Focus given to the list does nothing of its own.
        view->setFocus(Qt::TabFocusReason);
        expectCurrentCell(list, -1, -1, FALSE, FALSE);
        dlg.EndDialog(IDOK);
    });
}

TEST_F(EditListTest, AClickBelowTheLastRowClearsOnlyTheSelectedState)
{
    runProgram([](CDRQDlg &dlg, QWidget *) {
        CEditListCtrl &list = dlg.m_list;
        fill(list, 2);
        clickCell(list, 1, 5);
        const CRect last = cell(list, 1, 5);
        // A point 20 pixels below the last row's label, in viewport coordinates. The assertion
        // checks that it is still inside the viewport, so the click lands on empty list area.
        const QPoint below = QPoint((last.left + last.right) / 2, last.bottom + 20) - list.View()->viewportOrigin();
        ASSERT_LT(below.y(), rows(list)->height());
        clickAt(rows(list), below);
        // The cell stays current and active but is no longer selected.
        expectCurrentCell(list, 1, 5, FALSE, TRUE);
        EXPECT_FALSE(isEditing(list));

        // The next click on that cell selects it again rather than edit it.
        clickCell(list, 1, 5);
        expectCurrentCell(list, 1, 5, TRUE, TRUE);
        EXPECT_FALSE(isEditing(list));
        // Another cell of the same row becomes the current cell; no edit.
        clickCell(list, 1, 2);
        expectCurrentCell(list, 1, 2, TRUE, TRUE);
        EXPECT_FALSE(isEditing(list));
        dlg.EndDialog(IDOK);
    });
}

TEST_F(EditListTest, ADoubleClickOnACellOfAnUnselectedRowOnlySelectsIt)
{
    runProgram([](CDRQDlg &dlg, QWidget *) {
        CEditListCtrl &list = dlg.m_list;
        fill(list, 3);
        clickCell(list, 0, 1);
        const QPoint at = middleOf(list, 2, 4);
        QTest::mouseMove(rows(list), at);
        QTest::mouseClick(rows(list), Qt::LeftButton, {}, at);
        // A click followed by a double-click at the same point, as a person's double-click
        // arrives.
        QTest::mouseDClick(rows(list), Qt::LeftButton, {}, at);
        QTest::mouseRelease(rows(list), Qt::LeftButton, {}, at);
        // The double-click's second press hits a selected cell, yet it only makes that cell
        // current and selected; no editor opens.
        expectCurrentCell(list, 2, 4, TRUE, TRUE);
        EXPECT_FALSE(isEditing(list));
        EXPECT_EQ(selectedRows(list), std::vector<int>{2});
        dlg.EndDialog(IDOK);
    });
}

// The span of non-background pixels along the highlight's second pixel row:
// the fill with its focus frame, in client coordinates.
struct Span {
    // Client x of the first and last non-background pixel, or -1 for both when there is none.
    int first;
    int last;
};

Span highlightSpan(CEditListCtrl &list, int row, int column)
{
    const QImage image = list.View()->viewport()->grab().toImage();
    const QPoint origin = list.View()->viewportOrigin();
    CRect rect;
    list.GetSubItemRect(row, column, LVIR_LABEL, rect);
    const QRgb background = QColor(GetRValue(GetSysColor(COLOR_WINDOW)), GetGValue(GetSysColor(COLOR_WINDOW)),
                                   GetBValue(GetSysColor(COLOR_WINDOW)))
                                .rgb();
    // Scans the label's second pixel row. x stays in list coordinates; only the image lookup
    // subtracts the scroll origin.
    const int y = rect.top + 1 - origin.y();
    Span span{-1, -1};
    for (int x = rect.left; x < rect.right - 1; ++x) { // the last pixel is the grid line
        if (image.pixel(x - origin.x(), y) != background) {
            // Only the first differing pixel sets first; every later one moves last along.
            if (span.first < 0)
                span.first = x;
            span.last = x;
        }
    }
    return span;
}

// Samples one pixel 8 in from the label's left edge and 2 down from its top. It is true only for
// exactly COLOR_HIGHLIGHT, so a focus frame without the fill reads false.
bool showsHighlight(CEditListCtrl &list, int row, int column)
{
    const QImage image = list.View()->viewport()->grab().toImage();
    const COLORREF colour = GetSysColor(COLOR_HIGHLIGHT);
    const QRgb highlight = QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)).rgb();
    CRect rect;
    list.GetSubItemRect(row, column, LVIR_LABEL, rect);
    const QPoint origin = list.View()->viewportOrigin();
    return image.pixel(rect.left + 8 - origin.x(), rect.top + 2 - origin.y()) == highlight;
}

TEST_F(EditListTest, TheHighlightSpansFromFourPixelsInToTheTextWidthPlusTenAnEmptyTextCountingAs41)
{
    runProgram([](CDRQDlg &dlg, QWidget *window) {
        CEditListCtrl &list = dlg.m_list;
        fill(list, 3);
        QWidget *view = list.View();

        clickCell(list, 1, 6); // empty notes cell
        Span span = highlightSpan(list, 1, 6);
        CRect rect = cell(list, 1, 6);
        // For the empty text the span starts 4 in, and last + 1 equals left + 41 + 10, that is,
        // left + 51.
        EXPECT_EQ(span.first, rect.left + 4);
        EXPECT_EQ(span.last + 1, rect.left + 41 + 10);
        EXPECT_TRUE(showsHighlight(list, 1, 6));
        guitest::SaveScreenshot(view, "editlist_highlight_empty");

        clickCell(list, 0, 4);
        span = highlightSpan(list, 0, 4);
        rect = cell(list, 0, 4);
        // Measured in the view's own font: for "-10.50dBm" the span ends textWidth + 10 past the
        // cell's left edge.
        const int textWidth = view->fontMetrics().horizontalAdvance(QStringLiteral("-10.50dBm"));
        EXPECT_EQ(span.first, rect.left + 4);
        EXPECT_EQ(span.last + 1, rect.left + textWidth + 10);
        // Selecting another cell repainted the old one: no non-background pixel is left on its
        // second row.
        EXPECT_EQ(highlightSpan(list, 1, 6).first, -1); // the last cell lost it
        guitest::SaveScreenshot(window, "editlist_highlight_text");

        // A click off the items leaves the focus frame without the fill.
        const QPoint below(middleOf(list, 2, 4).x(), rows(list)->height() - 3);
        // Clicks 3 pixels above the viewport's bottom, in column 4's middle, meant to lie below
        // the rows.
        clickAt(rows(list), below);
        EXPECT_FALSE(showsHighlight(list, 0, 4));
        span = highlightSpan(list, 0, 4);
        // The fill is gone, but the span still starts 4 in: the focus frame stays on the current
        // cell.
        EXPECT_EQ(span.first, rect.left + 4);
        guitest::SaveScreenshot(view, "editlist_focus_frame_only");
        dlg.EndDialog(IDOK);
    });
}

TEST_F(EditListTest, EmptyingTheListKeepsTheCurrentCellWhichShowsAgainOnceRowsAreBack)
{
    runProgram([](CDRQDlg &dlg, QWidget *) {
        CEditListCtrl &list = dlg.m_list;
        fill(list, 3);
        clickCell(list, 2, 3);
        ASSERT_TRUE(showsHighlight(list, 2, 3));

        // Emptying the list leaves the current-cell fields as they were, even though row 2 no
        // longer exists.
        list.DeleteAllItems();
        expectCurrentCell(list, 2, 3, TRUE, TRUE);
        for (int row = 0; row < 3; ++row)
            addRecord(list, row);
        // Once a row 2 exists again, the highlight is painted there without another click.
        EXPECT_TRUE(showsHighlight(list, 2, 3));
        dlg.EndDialog(IDOK);
    });
}

TEST_F(EditListTest, EmptyingTheListDuringAnEditCancelsItAndStoresNothing)
{
    runProgram([](CDRQDlg &dlg, QWidget *) {
        CEditListCtrl &list = dlg.m_list;
        fill(list, 3);
        clickCell(list, 1, 6);
        clickCell(list, 1, 6);
        ASSERT_TRUE(isEditing(list));
        QTest::keyClicks(editor(list), "lost");
        // Emptying the list during an edit closes the editor and destroys m_edit's window, so the
        // typed "lost" never reaches a cell.
        list.DeleteAllItems();
        EXPECT_FALSE(isEditing(list));
        EXPECT_EQ(list.m_edit.GetSafeHwnd(), nullptr);
        for (int row = 0; row < 3; ++row)
            addRecord(list, row);
        // The re-added row 1 has the empty notes text that addRecord writes, so nothing was
        // stored.
        EXPECT_EQ(list.GetItemText(1, 6), "");
        dlg.EndDialog(IDOK);
    });
}

TEST_F(EditListTest, ALabelEditTheListStartsByItselfGoesOverTheCurrentCellAndStoresThere)
{
    runProgram([](CDRQDlg &dlg, QWidget *) {
        CEditListCtrl &list = dlg.m_list;
        fill(list, 3);
        clickCell(list, 0, 5);
        // EditLabel, called from code on row 0, opens the editor over the current cell, column 5,
        // with that cell's text rather than column 0's.
        ASSERT_NE(list.EditLabel(0), nullptr);
        EXPECT_EQ(guitest::Utf8(editor(list)->text()), "-7.25dB");
        EXPECT_EQ(editor(list)->x() - list.View()->contentsRect().left(), cell(list, 0, 5).left + 4);
        typeAndEnd(list, "0.00dB", Qt::Key_Return);
        QTRY_COMPARE(list.GetItemText(0, 5), CString("0.00dB"));
        // The record number in column 0 is untouched.
        EXPECT_EQ(list.GetItemText(0, 0), "1");

        // With no current cell the label edit stores nothing at all.
        pointerOutside(dlg.m_list.View()->window());
        // With the pointer outside, Tab clears the current cell, so the edit column becomes -1.
        QTest::keyClick(list.View(), Qt::Key_Tab);
        ASSERT_EQ(list.m_nEditColumn, -1);
        // With no current cell, EditLabel still returns an editor, but m_edit gets no window.
        // Ending with "99" leaves row 1 numbered "2".
        ASSERT_NE(list.EditLabel(1), nullptr);
        EXPECT_EQ(list.m_edit.GetSafeHwnd(), nullptr);
        typeAndEnd(list, "99", Qt::Key_Return);
        QTRY_COMPARE(isEditing(list), false);
        EXPECT_EQ(list.GetItemText(1, 0), "2");
        dlg.EndDialog(IDOK);
    });
}

TEST_F(EditListTest, ANumberIsFoundInTheFirstRowThatShowsItWhateverWasDoneToTheRows)
{
    runProgram([](CDRQDlg &dlg, QWidget *) {
        CEditListCtrl &list = dlg.m_list;
        // firstShowing compares the whole text with the decimal form, so "007", "A-5" and "" never
        // count as 7, 5 or 0. For those numbers FindNumber must answer -1.
        const char *const labels[] = {"1", "2", "3", "65535", "65536", "-3", "007", "A-5", ""};
        const int numbers[] = {1, 2, 3, 65535, 65536, -3, 7, 5, 0};
        const int kinds = static_cast<int>(std::size(labels));
        // The reference answer: the first row whose column 0 text equals the number's decimal form
        // exactly, or -1.
        const auto firstShowing = [&](int number) {
            for (int row = 0; row < list.GetItemCount(); ++row) {
                if (list.GetItemText(row, 0) == std::to_string(number).c_str())
                    return row;
            }
            return -1;
        };
        // Rows inserted anywhere, labels and other texts changed, a column
        // put in front of the first and taken away, the list emptied: in a fixed
        // random order, with look-ups now after one change, now after many.
        std::mt19937 random(19);
        // Picks uniformly from 0 to n - 1, so n must be positive; count + 3 is always at least 3.
        const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        int columnsInFront = 0;
        for (int step = 0; step < 3000; ++step) {
            const int count = list.GetItemCount();
            const char *label = labels[pick(kinds)];
            // Out of 100: 1 empties the list, 2 toggle the front column, 47 insert a row, and the
            // other 50 change a text when rows exist.
            const int action = pick(100);
            if (action == 0) {
                list.DeleteAllItems();
            } else if (action == 1 || action == 2) {
                // A first column put in front, then taken away again.
                if (columnsInFront == 0)
                    list.InsertColumn(0, "Front", LVCFMT_LEFT, 50);
                else
                    list.DeleteColumn(0);
                // Tracks whether the front column is present, so the next toggle deletes what was
                // inserted.
                columnsInFront = 1 - columnsInFront;
            } else if (action < 50) {
                // The position may run up to count + 2, past the end, so the returned row index is
                // used for the second text.
                const int row = list.InsertItem(pick(count + 3), label, 0);
                list.SetItemText(row, 1, labels[pick(kinds)]);
            } else if (count > 0) {
                // Column 0 or 1. With the front column in place, column 0 is that column, which is
                // also what both FindNumber and firstShowing then read.
                list.SetItemText(pick(count), pick(2), label);
            }
            // About one step in three checks all nine numbers, so look-ups come now after one
            // change and now after many.
            if (pick(3) == 0) {
                for (int number : numbers)
                    ASSERT_EQ(list.FindNumber(number), firstShowing(number)) << "step " << step << ", " << number;
            }
        }
        dlg.EndDialog(IDOK);
    });
}

} // namespace
