// The control classes as the programs call them, on a running dialog.
#include "dialogrun.h"

#include "mfc/dc.h"
#include "mfc/icon.h"
#include "mfc/listmodel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace {

// Each case sets a control's text and reads it back two ways: into a CString, which must match
// exactly (the multi-line edit keeps its "\r\n"), and into an 8-byte buffer, whose count is capped
// at 7 because one byte holds the terminator. "1310" gives 4, while "串口操作", 12 bytes in UTF-8,
// gives 7.
TEST_F(FrameworkTest, WindowTextsRoundTripThroughEveryControlKind)
{
    CTestDlg dlg;
    RunDialog(dlg, [&](QWidget *dialog) {
        struct Case {
            int id;
            const char *text;
            std::string shown;
        };
        const std::vector<Case> cases = {
            {IDOK, "退出", "退出"},
            {IDC_T_GROUP, "串口操作", "串口操作"},
            {IDC_T_LABEL, "公司  名称", "公司  名称"},
            {IDC_T_EDIT, "1310", "1310"},
            {IDC_T_MULTI, "1310 nm\r\n-10.500 dBm \r\n-7.250 dB", "1310 nm\n-10.500 dBm \n-7.250 dB"},
            {IDC_T_COMBO, "COM3", "COM3"},
        };
        for (const Case &c : cases) {
            CWnd *item = dlg.GetDlgItem(c.id);
            ASSERT_NE(item, nullptr) << c.id;
            item->SetWindowText(c.text);
            CString back;
            item->GetWindowText(back);
            EXPECT_EQ(back, c.text) << c.id;
            char buffer[8];
            EXPECT_EQ(item->GetWindowText(buffer, sizeof buffer), std::min<int>(7, back.GetLength())) << c.id;
        }
        // The label widget itself shows the text unchanged, double space included.
        EXPECT_EQ(guitest::Utf8(qobject_cast<QLabel *>(guitest::Control(dialog, IDC_T_LABEL))->text()), "公司  名称");
        // The dialog's own text is its caption.
        dlg.SetWindowText("标题");
        EXPECT_EQ(guitest::Utf8(dialog->windowTitle()), "标题");
        // An id that no control in the dialog has gives nullptr rather than a fresh wrapper.
        EXPECT_EQ(dlg.GetDlgItem(9999), nullptr);
        EXPECT_EQ(dlg.GetDlgItem(IDC_T_EDIT)->GetDlgCtrlID(), IDC_T_EDIT);
        EXPECT_EQ(dlg.GetDlgItem(IDC_T_EDIT)->GetParent(), &dlg);
        // Disabling reports the previous state.
        EXPECT_EQ(dlg.GetDlgItem(IDC_T_EDIT)->EnableWindow(FALSE), FALSE);
        // The edit was disabled just before, so re-enabling reports a non-zero previous state.
        EXPECT_NE(dlg.GetDlgItem(IDC_T_EDIT)->EnableWindow(TRUE), FALSE);
        dlg.EndDialog(IDOK);
    });
}

TEST_F(FrameworkTest, ComboBoxKeepsItsSelectionAsTheOriginalControlDoes)
{
    CTestDlg dlg;
    RunDialog(dlg, [&](QWidget *dialog) {
        CComboBox &combo = dlg.combo;
        ASSERT_EQ(combo.m_hWnd, dlg.GetDlgItem(IDC_T_COMBO)->m_hWnd);
        EXPECT_EQ(combo.AddString("中文"), 0);
        EXPECT_EQ(combo.AddString("ENGLISH"), 1);
        EXPECT_EQ(combo.AddString("ITALIANO"), 2);
        // Each AddString returns the new item's index, counting up from 0 in order of adding.
        EXPECT_EQ(combo.GetCurSel(), CB_ERR); // adding selects nothing
        EXPECT_EQ(combo.GetCount(), 3);
        EXPECT_EQ(combo.SetCurSel(1), 1);
        CString text;
        // The combo's window text is the selected item's text; GetLBText reads any item by index,
        // whether or not it is selected.
        combo.GetWindowText(text);
        EXPECT_EQ(text, "ENGLISH");
        combo.GetLBText(0, text);
        EXPECT_EQ(text, "中文");
        // With three items, index 3 is out of range: the call returns CB_ERR and also clears the
        // earlier selection at 1.
        EXPECT_EQ(combo.SetCurSel(3), CB_ERR);
        EXPECT_EQ(combo.GetCurSel(), CB_ERR);
        combo.SetCurSel(2);
        // A selection at 2 is set first so the next checks show that ResetContent drops it along
        // with the items.
        combo.ResetContent();
        EXPECT_EQ(combo.GetCount(), 0);
        EXPECT_EQ(combo.GetCurSel(), CB_ERR);
        EXPECT_EQ(combo.SetCurSel(0), CB_ERR); // an empty list has no selection
        auto *box = qobject_cast<QComboBox *>(guitest::Control(dialog, IDC_T_COMBO));
        // The Qt combo's own text is emptied too, not just the wrapper's state.
        EXPECT_TRUE(box->currentText().isEmpty());
        dlg.EndDialog(IDOK);
    });
}

TEST_F(FrameworkTest, ListControlColumnsRowsAndSelection)
{
    CTestDlg dlg;
    RunDialog(dlg, [&](QWidget *dialog) {
        CListCtrl &list = dlg.list;
        auto *view = qobject_cast<QTableView *>(guitest::Control(dialog, IDC_T_LIST));
        EXPECT_EQ(list.InsertColumn(0, "序号", LVCFMT_LEFT | LVCFMT_IMAGE), 0);
        EXPECT_EQ(list.InsertColumn(1, "Date/Time", LVCFMT_CENTER), 1);
        EXPECT_EQ(list.InsertColumn(7, "Notes", LVCFMT_CENTER), 2); // past the end: appended
        // A column inserted without a width starts at width 0.
        EXPECT_EQ(list.GetColumnWidth(1), 0);
        EXPECT_TRUE(list.SetColumnWidth(1, 100));
        EXPECT_EQ(view->horizontalHeader()->sectionSize(1), 100);
        // SetExtendedStyle returns the style it replaces, 0 on a fresh list.
        EXPECT_EQ(list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), 0u);
        EXPECT_EQ(list.GetExtendedStyle(), static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
        // LVS_EX_GRIDLINES turns on the table view's grid.
        EXPECT_TRUE(view->showGrid());
        // Headings take the column's alignment.
        EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                      Qt::AlignHorizontal_Mask,
                  Qt::AlignHCenter);

        EXPECT_EQ(list.InsertItem(0, "1", 0), 0);
        EXPECT_EQ(list.InsertItem(5, "2"), 1); // past the end: appended
        // A negative index is refused with -1 and adds no row, so the count below stays 2.
        EXPECT_EQ(list.InsertItem(-1, "x"), -1);
        EXPECT_TRUE(list.SetItemText(1, 1, "2018-09-20  14:05  "));
        EXPECT_TRUE(list.SetItemText(1, 2, "备注"));
        // Row 4 does not exist among the two rows, so the set fails; reading a missing row, as row
        // 7 below, gives an empty string.
        EXPECT_FALSE(list.SetItemText(4, 1, "no such row"));
        EXPECT_EQ(list.GetItemText(1, 1), "2018-09-20  14:05  ");
        EXPECT_EQ(list.GetItemText(7, 1), "");
        EXPECT_EQ(list.GetItemCount(), 2);

        // Deleting column 0 shifts the sub-items down.
        EXPECT_TRUE(list.DeleteColumn(0));
        EXPECT_EQ(list.GetItemText(1, 0), "2018-09-20  14:05  ");
        EXPECT_EQ(list.GetItemText(1, 1), "备注");
        // DeleteColumn returns false once no column is left, which ends the loop.
        while (list.DeleteColumn(0)) {
        }
        EXPECT_EQ(list.Model()->columnCount(), 0);

        list.InsertColumn(0, "Number");
        // Rows are inserted at indices 2 to 5 with the texts "3" to "6".
        for (int i = 2; i < 6; ++i)
            list.InsertItem(i, std::to_string(i + 1).c_str());
        EXPECT_EQ(list.GetFirstSelectedItemPosition(), nullptr);
        list.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);
        list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
        POSITION pos = list.GetFirstSelectedItemPosition();
        ASSERT_NE(pos, nullptr);
        // Rows 4 and 2 were selected in that order, yet enumeration yields them by ascending
        // index, and the position turns null after the last.
        EXPECT_EQ(list.GetNextSelectedItem(pos), 2);
        EXPECT_EQ(list.GetNextSelectedItem(pos), 4);
        EXPECT_EQ(pos, nullptr);
        EXPECT_TRUE(list.DeleteAllItems());
        EXPECT_EQ(list.GetItemCount(), 0);
        EXPECT_EQ(list.GetFirstSelectedItemPosition(), nullptr);
        dlg.EndDialog(IDOK);
    });
}

TEST_F(FrameworkTest, IconsComeFromTheResourcesAtTheAskedSize)
{
    CTestDlg dlg;
    RunDialog(dlg, [&](QWidget *dialog) {
        const HICON standard = AfxGetApp()->LoadIcon(IDI_T_APP);
        ASSERT_NE(standard, nullptr);
        EXPECT_EQ(AfxGetApp()->LoadIcon(IDI_T_APP), standard); // shared
        // LoadIcon scales to the standard icon size, 32 by 32.
        EXPECT_EQ(mfc::IconPixmap(standard).size(), QSize(32, 32));
        const auto own = static_cast<HICON>(
            LoadImage(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_T_APP), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
        // With width and height 0 and no LR_DEFAULTSIZE, LoadImage keeps the resource's own size,
        // here 48 by 48.
        EXPECT_EQ(mfc::IconPixmap(own).size(), QSize(48, 48));
        EXPECT_EQ(AfxGetApp()->LoadIcon(999), nullptr);

        auto *icon = static_cast<CStatic *>(dlg.GetDlgItem(IDC_T_ICON));
        const HICON small = AfxGetApp()->LoadIcon(IDI_T_SMALL);
        // SetIcon returns the icon it replaces: none at first, then the small one.
        EXPECT_EQ(icon->SetIcon(small), nullptr);
        EXPECT_EQ(icon->SetIcon(standard), small);
        EXPECT_EQ(icon->GetIcon(), standard);
        EXPECT_FALSE(qobject_cast<QLabel *>(guitest::Control(dialog, IDC_T_ICON))->pixmap().isNull());

        // TRUE selects the big icon; the dialog had none before.
        EXPECT_EQ(dlg.SetIcon(standard, TRUE), nullptr);
        EXPECT_EQ(dlg.GetIcon(TRUE), standard);
        EXPECT_FALSE(dialog->windowIcon().isNull());
        dlg.EndDialog(IDOK);
    });
}

TEST_F(FrameworkTest, APaintContextDrawsIconsAlsoOutsideThePaintEvent)
{
    CTestDlg dlg;
    RunDialog(dlg, [&](QWidget *) {
        const HICON icon = AfxGetApp()->LoadIcon(IDI_T_APP);
        // Nothing is kept unless a test asks for it.
        {
            CPaintDC dc(&dlg);
            EXPECT_TRUE(dc.DrawIcon(0, 0, icon));
        }
        // Recording is off by default, so the draw above left no entry.
        EXPECT_TRUE(mfc::DrawnIcons().empty());
        mfc::RecordDrawnIcons(true);
        {
            CPaintDC dc(&dlg);
            EXPECT_NE(dc.GetSafeHdc(), nullptr);
            // Negative coordinates are recorded exactly as passed, not clipped to the client area.
            EXPECT_TRUE(dc.DrawIcon(-5, 3, icon));
        }
        const auto drawn = mfc::DrawnIcons();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].window, dlg.m_hWnd);
        EXPECT_EQ(drawn[0].x, -5);
        EXPECT_EQ(drawn[0].y, 3);
        EXPECT_EQ(drawn[0].icon, icon);
        RECT client;
        dlg.GetClientRect(&client);
        EXPECT_GT(client.right, 0);
        // The reported icon metric matches the 32-pixel size LoadIcon gives.
        EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
        dlg.EndDialog(IDOK);
    });
    // Switched off after RunDialog returns, outside the script, so the setting is reset even when
    // an ASSERT in the script ends it early.
    mfc::RecordDrawnIcons(false);
}

TEST(CStringTest, FormatsSearchesAndCuts)
{
    CString text;
    text.Format("%s/DRQ.ini", "/opt/仪表");
    EXPECT_EQ(text, "/opt/仪表/DRQ.ini");
    // Positions count bytes: "/opt/" is 5 bytes and "仪表" is 6 more, so the last '/' is at index
    // 11.
    EXPECT_EQ(text.ReverseFind('/'), 11);
    EXPECT_EQ(text.Left(text.ReverseFind('/')), "/opt/仪表");
    EXPECT_EQ(CString("none").ReverseFind('/'), -1);
    EXPECT_EQ(CString("abc").Mid(1), "bc");
    EXPECT_EQ(CString("abc").Right(2), "bc");
    CString missing;
    // An id with no string resource makes LoadString fail and leaves the string empty.
    EXPECT_FALSE(missing.LoadString(4242));
    EXPECT_TRUE(missing.IsEmpty());
}

} // namespace
