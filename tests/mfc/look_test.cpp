// How the dialogs look: the template font's grid and the face drawn on it,
// the default push button's frame, read-only edits, and the list's rows and
// column titles, read from the rendered widgets.
#include "dialogrun.h"

#include "mfc/dialogbuilder.h"
#include "mfc/gdi.h"
#include "mfc/listview.h"
#include "mfc/resources.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {

mfc::DialogTemplate withFont(const char *face, int pointSize)
{
    mfc::DialogTemplate dialog{};
    dialog.fontFace = face;
    dialog.pointSize = pointSize;
    dialog.weight = 700;
    return dialog;
}

struct GridCase {
    const char *face;
    int pointSize;
    int dpi;
    int baseX;
    int baseY;
};

TEST(DialogUnits, AreTheGridOfTheTemplatesFontOnTheOriginalScaledWithTheResolution)
{
    const GridCase cases[] = {
        {"System", 10, 96, 8, 16}, {"System", 8, 96, 8, 16}, {"System", 10, 120, 10, 20}, {"System", 10, 144, 12, 24},
        {"", 10, 96, 8, 16},       {"宋体", 9, 96, 6, 12},   {"宋体", 9, 120, 7, 15},     {"宋体", 12, 96, 8, 16},
    };
    for (const GridCase &c : cases) {
        const mfc::DialogUnits units = mfc::DialogUnits::ForTemplate(withFont(c.face, c.pointSize), c.dpi);
        EXPECT_EQ(units.baseX, c.baseX) << c.face << " " << c.pointSize << " at " << c.dpi;
        EXPECT_EQ(units.baseY, c.baseY) << c.face << " " << c.pointSize << " at " << c.dpi;
    }
    // The main dialog's 518 x 356 units, rounded as the original rounds.
    EXPECT_EQ((mfc::DialogUnits{8, 16}.toPixels(0, 0, 518, 356).size()), QSize(1036, 712));
    EXPECT_EQ((mfc::DialogUnits{6, 12}.toPixels(0, 0, 235, 55).size()), QSize(353, 83));
}

TEST(DialogUnits, TheDialogFaceFillsTheGridsCellsWithoutOverrunningThem)
{
    ASSERT_EQ(mfc::ScreenDpi(), 96);
    for (const mfc::DialogTemplate &dialog : {withFont("System", 10), withFont("宋体", 9)}) {
        const mfc::DialogUnits units = mfc::DialogUnits::ForTemplate(dialog);
        const QFontMetrics metrics(mfc::DialogFont(dialog));
        // A half-width character takes one cell, a Chinese one two: the
        // texts laid out for the grid take their room, a pixel less at most.
        const struct {
            const char *text;
            int cells;
        } texts[] = {{"Month", 5},
                     {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52},
                     {"WWWWWWWWWW", 10},
                     {"仪表时间设定", 12},
                     {"公司  名称", 10}};
        for (const auto &t : texts) {
            const int width = metrics.horizontalAdvance(QString::fromUtf8(t.text));
            EXPECT_LE(width, t.cells * units.baseX) << dialog.fontFace << " " << t.text;
            EXPECT_GE(width, t.cells * units.baseX - 1 - t.cells / 16) << dialog.fontFace << " " << t.text;
        }
        // A line stays close to one cell high.
        EXPECT_LE(metrics.height(), units.baseY + 2) << dialog.fontFace;
    }
}

struct EllipsisCase {
    const char *text;
    int cells; // room, in half-width cells of 8 pixels
    const char *shown;
};

TEST(DialogUnits, EndEllipsisKeepsWhatFitsAndEndsTheRestWithThreeDots)
{
    const QFontMetrics metrics(mfc::DialogFont(withFont("System", 10)));
    const EllipsisCase cases[] = {
        {"Number", 6, "Number"}, {"Number", 5, "Nu..."},  {"Number", 4, "N..."},
        {"Number", 3, "..."},    {"Number", 0, "..."},    {"", 0, ""},
        {"序号值", 5, "序..."},  {"序号值", 6, "序号值"}, {"RELATIVE POTENZA", 10, "RELATIV..."},
    };
    for (const EllipsisCase &c : cases) {
        EXPECT_EQ(mfc::EndEllipsis(metrics, QString::fromUtf8(c.text), c.cells * 8).toStdString(), c.shown)
            << c.text << " in " << c.cells;
    }
    // A cut never splits a character outside the basic plane.
    for (int width = 0; width <= 64; ++width) {
        const QString shown = mfc::EndEllipsis(metrics, QString::fromUtf8("A😀B😀C"), width);
        EXPECT_TRUE(QStringView(shown).isValidUtf16()) << width;
    }
    // A mnemonic prefix takes no room.
    EXPECT_EQ(mfc::EndEllipsis(metrics, QStringLiteral("&Number"), 48, Qt::TextShowMnemonic),
              QStringLiteral("&Number"));
}

// Whether the button shows the dark frame all round its edge.
bool hasDarkFrame(QWidget *button)
{
    const QImage image = button->grab().toImage();
    const QRgb dark = button->palette().color(QPalette::Shadow).rgb();
    const int w = image.width();
    const int h = image.height();
    for (const QPoint p : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)}) {
        if (image.pixel(p) != dark)
            return false;
    }
    // Inside the frame the button's own light edge begins.
    return image.pixel(1, h / 2) != dark;
}

TEST_F(FrameworkTest, TheDefaultPushButtonShowsADarkFrameThatMovesToAFocusedPushButton)
{
    CTestDlg dlg;
    RunDialog(dlg, [&](QWidget *dialog) {
        QWidget *ok = guitest::Control(dialog, IDOK);
        QWidget *press = guitest::Control(dialog, IDC_T_PRESS);
        QWidget *edit = guitest::Control(dialog, IDC_T_EDIT);
        ASSERT_TRUE(guitest::WaitFor([&] { return QApplication::focusWidget() == ok; }));
        EXPECT_TRUE(hasDarkFrame(ok));
        EXPECT_FALSE(hasDarkFrame(press));

        // While another push button has the focus, Enter presses that one,
        // and it wears the frame.
        press->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(guitest::WaitFor([&] { return press->hasFocus(); }));
        EXPECT_TRUE(hasDarkFrame(press));
        EXPECT_FALSE(hasDarkFrame(ok));

        // Focus on a control that is no push button gives it back.
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(guitest::WaitFor([&] { return edit->hasFocus(); }));
        EXPECT_TRUE(hasDarkFrame(ok));
        EXPECT_FALSE(hasDarkFrame(press));
        dlg.EndDialog(IDOK);
    });
}

TEST_F(FrameworkTest, AReadOnlyEditShowsTheDialogsFaceAndAWritableOneTheWindowColour)
{
    CTestDlg dlg;
    RunDialog(dlg, [&](QWidget *dialog) {
        auto colourInside = [](QWidget *widget) {
            const QImage image = widget->grab().toImage();
            const QRgb c = image.pixel(image.width() / 2, image.height() / 2);
            return RGB(qRed(c), qGreen(c), qBlue(c));
        };
        ASSERT_NE(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOW));
        auto *readOnly = qobject_cast<QPlainTextEdit *>(guitest::Control(dialog, IDC_T_MULTI));
        ASSERT_TRUE(readOnly && readOnly->isReadOnly());
        EXPECT_EQ(colourInside(readOnly), GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(colourInside(guitest::Control(dialog, IDC_T_EDIT)), GetSysColor(COLOR_WINDOW));
        dlg.EndDialog(IDOK);
    });
}

// The rightmost column of `image` within `area` that differs from `ground`.
int inkRight(const QImage &image, const QRect &area, QRgb ground)
{
    int right = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != ground)
                right = std::max(right, x);
    return right;
}

TEST_F(FrameworkTest, ListRowsFollowTheFontAndTitlesTooWideForTheirColumnEndWithAnEllipsis)
{
    CTestDlg dlg;
    RunDialog(dlg, [&](QWidget *) {
        CListCtrl &list = dlg.list;
        list.InsertColumn(0, "Number", LVCFMT_CENTER, 50);
        list.InsertColumn(1, "Date/Time", LVCFMT_CENTER, 100);
        for (int row = 0; row < 30; ++row)
            list.InsertItem(row, std::to_string(row + 1).c_str());
        mfc::ListView *view = list.View();

        // Rows as tall as the dialog's font and a few pixels, not the
        // toolkit's taller minimum.
        const int fontHeight = view->fontMetrics().height();
        EXPECT_EQ(fontHeight, QFontMetrics(mfc::DialogFont(*mfc::FindDialogTemplate(IDD_TEST))).height());
        EXPECT_GE(view->rowHeight(0), fontHeight + 2);
        EXPECT_LE(view->rowHeight(0), fontHeight + 5);
        EXPECT_EQ(view->rowHeight(29), view->rowHeight(0));

        // The title that fits shows whole; the other keeps its first
        // letters and three dots, all within its section.
        EXPECT_EQ(view->shownTitle(1), QStringLiteral("Date/Time"));
        const QString cut = view->shownTitle(0);
        EXPECT_TRUE(cut.endsWith(QStringLiteral("..."))) << cut.toStdString();
        EXPECT_TRUE(QStringLiteral("Number").startsWith(cut.chopped(3))) << cut.toStdString();
        EXPECT_GE(cut.size(), 4) << cut.toStdString();
        QHeaderView *header = view->horizontalHeader();
        const QImage image = header->grab().toImage();
        const QRect section(header->sectionViewportPosition(0) + 2, 3, header->sectionSize(0) - 4,
                            header->height() - 6);
        const int right = inkRight(image, section, header->palette().color(QPalette::Button).rgb());
        EXPECT_GT(right, section.left() + header->sectionSize(0) / 2);
        EXPECT_LE(right, header->sectionViewportPosition(0) + header->sectionSize(0) - mfc::kHeaderTextMargin);
        dlg.EndDialog(IDOK);
    });
}

} // namespace
