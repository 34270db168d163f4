// The image push-button kit on a dialog's button.
#include "../mfc/dialogrun.h"

#include "buttonst/buttonst.h"
#include "mfc/icon.h"

#include <QPushButton>
#include <QTest>

namespace {

TEST_F(FrameworkTest, TakesOverAButtonShowsOneIconRaisedAndClicksStillReachTheDialog)
{
    CTestDlg dlg;
    CButtonST button;
    dlg.onInit = [&] {
        EXPECT_TRUE(button.SubclassDlgItem(IDC_T_PRESS, &dlg));
        EXPECT_TRUE(button.GetFlat()); // the kit's own default
        const auto icon = static_cast<HICON>(
            LoadImage(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_T_SMALL), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
        EXPECT_EQ(button.SetIcon(icon), static_cast<DWORD>(BTNST_OK));
        button.SetFlat(FALSE);
    };
    RunDialog(dlg, [&](QWidget *dialog) {
        auto *widget = qobject_cast<QPushButton *>(guitest::Control(dialog, IDC_T_PRESS));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(button.m_hWnd, dlg.GetDlgItem(IDC_T_PRESS)->m_hWnd);
        EXPECT_EQ(mfc::IconResourceId(button.GetIcon()), IDI_T_SMALL);
        EXPECT_FALSE(widget->icon().isNull());
        EXPECT_FALSE(widget->isFlat());
        EXPECT_FALSE(button.GetFlat());
        // A second subclassing of the same control is refused.
        CButtonST other;
        EXPECT_FALSE(other.SubclassDlgItem(IDC_T_PRESS, &dlg));

        QTest::mouseClick(widget, Qt::LeftButton);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Return);
        EXPECT_EQ(dlg.events, (std::vector<std::string>{"press", "press"}));
        guitest::SaveScreenshot(widget, "buttonst_button");
        dlg.EndDialog(IDOK);
    });
    // The window is gone; the kit's object is left without one.
    EXPECT_EQ(button.m_hWnd, nullptr);
}

} // namespace
