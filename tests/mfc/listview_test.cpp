// The list-view's own behaviour: item rectangles and hit-testing in client
// coordinates, label editing with its notifications, custom draw reflected
// to the list's object, and the text drawing the program's cells use.
#include "dialogrun.h"

#include "mfc/gdi.h"
#include "mfc/listview.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

namespace {

void fillThreeByThree(CListCtrl &list)
{
    list.InsertColumn(0, "Number", LVCFMT_LEFT, 50);
    list.InsertColumn(1, "Date/Time", LVCFMT_CENTER, 80);
    list.InsertColumn(2, "Notes", LVCFMT_LEFT, 60);
    for (int row = 0; row < 3; ++row) {
        list.InsertItem(row, std::to_string(row + 1).c_str());
        list.SetItemText(row, 1, "text");
    }
}

TEST_F(FrameworkTest, ItemRectanglesAndHitTestsAreInClientCoordinatesBelowTheHeader)
{
    CTestDlg dlg;
    RunDialog(dlg, [&](QWidget *) {
        CListCtrl &list = dlg.list;
        fillThreeByThree(list);
        mfc::ListView *view = list.View();
        const int header = view->horizontalHeader()->height();
        const int rowHeight = view->rowHeight(0);

        CRect rect;
        ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_LABEL, rect));
        EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}),
                  (std::vector<LONG>{50, header + rowHeight, 130, header + 2 * rowHeight}));
        // The item's own bounds are those of its whole row; its label is the
        // first column, and without an image list the icon takes no room.
        ASSERT_TRUE(list.GetSubItemRect(1, 0, LVIR_BOUNDS, rect));
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.right, 190);
        ASSERT_TRUE(list.GetSubItemRect(1, 0, LVIR_LABEL, rect));
        EXPECT_EQ(rect.right, 50);
        ASSERT_TRUE(list.GetSubItemRect(1, 2, LVIR_ICON, rect));
        EXPECT_EQ(rect.left, rect.right);
        EXPECT_FALSE(list.GetSubItemRect(3, 0, LVIR_BOUNDS, rect));
        EXPECT_FALSE(list.GetSubItemRect(0, 3, LVIR_LABEL, rect));

        // A point on the screen, brought into the list's client area, hits
        // the cell under it.
        const QPoint onCell = view->viewport()->mapToGlobal(view->visualRect(view->model()->index(2, 2)).center());
        CPoint point(onCell.x(), onCell.y());
        list.ScreenToClient(&point);
        LVHITTESTINFO hit{};
        hit.pt = point;
        EXPECT_EQ(list.SubItemHitTest(&hit), 2);
        EXPECT_EQ(hit.iItem, 2);
        EXPECT_EQ(hit.iSubItem, 2);
        EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_ONITEMLABEL));

        struct Miss {
            POINT pt;
            UINT flags;
        };
        CRect client;
        list.GetClientRect(&client);
        const Miss misses[] = {
            {{20, header + 3 * rowHeight + 2}, LVHT_NOWHERE}, // below the last row
            {{195, header + 2}, LVHT_NOWHERE},                // right of the last column
            {{-3, header + 2}, LVHT_TOLEFT},
            {{20, client.bottom + 1}, LVHT_BELOW},
        };
        for (const Miss &miss : misses) {
            hit = LVHITTESTINFO{};
            hit.pt = miss.pt;
            EXPECT_EQ(list.SubItemHitTest(&hit), -1) << miss.pt.x << "," << miss.pt.y;
            EXPECT_EQ(hit.iItem, -1);
            EXPECT_EQ(hit.flags, miss.flags) << miss.pt.x << "," << miss.pt.y;
        }
        dlg.EndDialog(IDOK);
    });
}

// A dialog that hears of its list's label edits, as an owner does when the
// list's object does not take them back.
class CLabelDlg : public CTestDlg {
    DECLARE_MESSAGE_MAP()

public:
    std::vector<std::string> notes;
    LRESULT beginAnswer = 0;
    LRESULT endAnswer = 1;

protected:
    afx_msg void OnBegin(NMHDR *header, LRESULT *result)
    {
        auto *info = reinterpret_cast<NMLVDISPINFO *>(header);
        notes.push_back("begin " + std::to_string(info->item.iItem) + " " + info->item.pszText +
                        (list.GetEditControl() ? " with editor" : ""));
        *result = beginAnswer;
    }
    afx_msg void OnEnd(NMHDR *header, LRESULT *result)
    {
        auto *info = reinterpret_cast<NMLVDISPINFO *>(header);
        notes.push_back("end " + std::to_string(info->item.iItem) + " " +
                        (info->item.pszText ? info->item.pszText : "(cancelled)"));
        *result = endAnswer;
    }
};

BEGIN_MESSAGE_MAP(CLabelDlg, CTestDlg)
    ON_NOTIFY(LVN_BEGINLABELEDIT, IDC_T_LIST, &CLabelDlg::OnBegin)
    ON_NOTIFY(LVN_ENDLABELEDIT, IDC_T_LIST, &CLabelDlg::OnEnd)
END_MESSAGE_MAP()

TEST_F(FrameworkTest, LabelEditsTellTheOwnerAndTheEditorKeepsEnterAndEscapeFromTheDialog)
{
    CLabelDlg dlg;
    const INT_PTR result = RunDialog(dlg, [&](QWidget *dialog) {
        ASSERT_TRUE(guitest::WaitFor([] { return QApplication::focusWidget() != nullptr; }));
        CListCtrl &list = dlg.list;
        fillThreeByThree(list);
        EXPECT_EQ(list.EditLabel(1), nullptr); // the list has no LVS_EDITLABELS
        list.ModifyStyle(0, LVS_EDITLABELS);

        // Escape cancels; the dialog stays open.
        CEdit *edit = list.EditLabel(1);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(list.GetEditControl(), edit);
        auto *line = qobject_cast<QLineEdit *>(edit->Widget());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(guitest::Utf8(line->text()), "2");
        QTest::keyClick(line, Qt::Key_Escape);
        EXPECT_EQ(list.GetEditControl(), nullptr);
        EXPECT_EQ(list.GetItemText(1, 0), "2");

        // Enter keeps the text, and the owner's TRUE makes it the label.
        line = qobject_cast<QLineEdit *>(list.EditLabel(1)->Widget());
        line->selectAll();
        QTest::keyClicks(line, "20");
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_EQ(list.GetItemText(1, 0), "20");

        // Losing the focus ends the edit as Enter does; FALSE keeps the label.
        dlg.endAnswer = 0;
        line = qobject_cast<QLineEdit *>(list.EditLabel(0)->Widget());
        QTest::keyClicks(line, "x");
        guitest::Control(dialog, IDC_T_EDIT)->setFocus();
        EXPECT_EQ(list.GetEditControl(), nullptr);
        EXPECT_EQ(list.GetItemText(0, 0), "1");

        // An owner that refuses the edit gets no editor.
        dlg.beginAnswer = 1;
        EXPECT_EQ(list.EditLabel(2), nullptr);
        EXPECT_EQ(list.GetEditControl(), nullptr);

        EXPECT_EQ(dlg.notes,
                  (std::vector<std::string>{"begin 1 2 with editor", "end 1 (cancelled)", "begin 1 2 with editor",
                                            "end 1 20", "begin 0 1 with editor", "end 0 x", "begin 2 3 with editor"}));
        EXPECT_TRUE(dialog->isVisible());
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(result, IDOK);
}

// A list that draws its second column itself, in client coordinates.
class CDrawingList : public CListCtrl {
    DECLARE_MESSAGE_MAP()

public:
    std::vector<std::string> stages;

protected:
    afx_msg void OnCustomDraw(NMHDR *header, LRESULT *result)
    {
        auto *draw = reinterpret_cast<NMLVCUSTOMDRAW *>(header);
        const DWORD stage = draw->nmcd.dwDrawStage;
        if (stage == CDDS_PREPAINT) {
            stages.push_back("prepaint");
            *result = CDRF_NOTIFYITEMDRAW;
        } else if (stage == CDDS_ITEMPREPAINT) {
            stages.push_back("item " + std::to_string(draw->nmcd.dwItemSpec));
            *result = CDRF_NOTIFYSUBITEMDRAW;
        } else if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && draw->iSubItem == 1) {
            CRect rect;
            GetSubItemRect(static_cast<int>(draw->nmcd.dwItemSpec), 1, LVIR_LABEL, rect);
            CDC::FromHandle(draw->nmcd.hdc)->FillSolidRect(&rect, RGB(255, 0, 0));
            *result = CDRF_SKIPDEFAULT;
        }
    }
};

BEGIN_MESSAGE_MAP(CDrawingList, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CDrawingList::OnCustomDraw)
END_MESSAGE_MAP()

class CDrawingDlg : public CTestDlg {
    DECLARE_MESSAGE_MAP()

public:
    CDrawingList drawing;
    int ownerHeard = 0;

protected:
    void DoDataExchange(CDataExchange *dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_T_LIST, drawing);
    }
    afx_msg void OnDraw(NMHDR *, LRESULT *) { ++ownerHeard; }
};

BEGIN_MESSAGE_MAP(CDrawingDlg, CTestDlg)
    ON_NOTIFY(NM_CUSTOMDRAW, IDC_T_LIST, &CDrawingDlg::OnDraw)
END_MESSAGE_MAP()

TEST_F(FrameworkTest, CustomDrawIsReflectedToTheListWhichDrawsItsCellsInClientCoordinates)
{
    CDrawingDlg dlg;
    RunDialog(dlg, [&](QWidget *) {
        CDrawingList &list = dlg.drawing;
        fillThreeByThree(list);
        list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        mfc::ListView *view = list.View();
        list.stages.clear();
        const QImage image = view->viewport()->grab().toImage();

        ASSERT_GE(list.stages.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(list.stages.begin(), list.stages.begin() + 4),
                  (std::vector<std::string>{"prepaint", "item 0", "item 1", "item 2"}));
        EXPECT_EQ(dlg.ownerHeard, 0);
        // The column drawn by the list's object shows its red and none of
        // the row's selection; the other cells are the list's own.
        const QPoint origin = view->viewportOrigin();
        for (int row = 0; row < 3; ++row) {
            CRect rect;
            list.GetSubItemRect(row, 1, LVIR_LABEL, rect);
            EXPECT_EQ(image.pixelColor(rect.left + 3 - origin.x(), rect.top + 3 - origin.y()), QColor(Qt::red));
        }
        CRect first;
        list.GetSubItemRect(0, 2, LVIR_LABEL, first);
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        EXPECT_EQ(image.pixelColor(first.right - 3 - origin.x(), first.top + 3 - origin.y()),
                  QColor(GetRValue(highlight), GetGValue(highlight), GetBValue(highlight)));
        dlg.EndDialog(IDOK);
    });
}

TEST(DeviceContext, DrawTextTakesAmpersandsAsPrefixesAndEndsLongTextsWithAnEllipsis)
{
    auto render = [](const char *text, UINT format, int width) {
        QImage image(200, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        mfc::PainterDC dc(&painter);
        dc.SetBkMode(TRANSPARENT);
        RECT rect{10, 0, 10 + width, 30};
        dc.DrawText(text, &rect, format);
        return image;
    };
    auto inkRight = [](const QImage &image) {
        int right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    right = std::max(right, x);
        return right;
    };
    const UINT cell = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS;
    // "&&" shows one ampersand; "&B" underlines the B and hides the ampersand.
    EXPECT_EQ(render("A&&B", cell, 150), render("A&B", cell | DT_NOPREFIX, 150));
    EXPECT_NE(render("A&B", cell, 150), render("AB", cell, 150));
    EXPECT_NE(render("A&B", cell, 150), render("A&B", cell | DT_NOPREFIX, 150));
    // A text wider than its rectangle ends within it.
    const char *longText = "2018-09-20  14:05  and then some more";
    EXPECT_GT(inkRight(render(longText, cell & ~DT_END_ELLIPSIS, 60)), 70);
    EXPECT_LT(inkRight(render(longText, cell, 60)), 70);
}

} // namespace
