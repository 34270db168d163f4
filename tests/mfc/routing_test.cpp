// Mouse and focus events of a control as messages of the object attached to
// it, with the control's own handling as their default processing.
#include "dialogrun.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace {

class CProbeList : public CListCtrl {
    DECLARE_MESSAGE_MAP()

public:
    std::vector<std::string> log;
    CPoint lastPoint;

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point)
    {
        lastPoint = point;
        log.push_back(GetFirstSelectedItemPosition() ? "down: selected before" : "down: none selected before");
        CListCtrl::OnLButtonDown(flags, point);
        log.push_back(GetFirstSelectedItemPosition() ? "down: selected after" : "down: none selected after");
    }
    afx_msg void OnSetFocus(CWnd *) { log.push_back("set focus"); } // no default processing
    afx_msg void OnKillFocus(CWnd *newWindow)
    {
        CListCtrl::OnKillFocus(newWindow);
        log.push_back("kill focus");
    }
};

BEGIN_MESSAGE_MAP(CProbeList, CListCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

class CRoutingDlg : public CTestDlg {
public:
    CProbeList probe;

protected:
    void DoDataExchange(CDataExchange *dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_T_LIST, probe);
    }
};

TEST_F(FrameworkTest, AMappedMouseOrFocusMessageRunsTheControlsOwnHandlingOnlyThroughDefault)
{
    CRoutingDlg dlg;
    RunDialog(dlg, [&](QWidget *dialog) {
        CProbeList &list = dlg.probe;
        ASSERT_TRUE(guitest::WaitFor([] { return QApplication::focusWidget() != nullptr; }));
        list.InsertColumn(0, "Number", LVCFMT_LEFT, 80);
        list.InsertColumn(1, "Notes", LVCFMT_LEFT, 80);
        for (int row = 0; row < 3; ++row)
            list.InsertItem(row, "n");
        auto *view = qobject_cast<QTableView *>(guitest::Control(dialog, IDC_T_LIST));
        const QPoint cell = view->visualRect(view->model()->index(1, 1)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);

        // The press gave the list the focus, then reached the handler; the
        // control's own selection came with the default processing in it.
        EXPECT_EQ(list.log,
                  (std::vector<std::string>{"set focus", "down: none selected before", "down: selected after"}));
        POSITION pos = list.GetFirstSelectedItemPosition();
        EXPECT_EQ(list.GetNextSelectedItem(pos), 1);
        // Client coordinates of the list: the header lies inside them.
        const QPoint expected = view->viewport()->mapTo(view, cell) - view->contentsRect().topLeft();
        EXPECT_EQ(list.lastPoint.x, expected.x());
        EXPECT_EQ(list.lastPoint.y, expected.y());
        EXPECT_GT(list.lastPoint.y, view->horizontalHeader()->height() - 1);

        guitest::Control(dialog, IDC_T_EDIT)->setFocus();
        EXPECT_EQ(list.log.back(), "kill focus");
        dlg.EndDialog(IDOK);
    });
}

} // namespace
