// The reference edition's main dialog, About box and resources, driven
// through the program's own start.
#include "drqprogramtest.h"

#include "devicemapfolder.h"
#include "dialoglook.h"
#include "fakemeter.h"
#include "mfc/dialogbuilder.h"
#include "mfc/icon.h"
#include "mfc/resources.h"
#include "resources/maintemplates.h"
#include "resources/resource.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <cstring>

namespace {

// Each test runs the program's own start through runProgram and closes the dialog with
// EndDialog(IDOK).
class RefMainDialogTest : public DRQProgramTest {};

TEST_F(RefMainDialogTest, ComesUpWithTheFirst44ControlsOfTheFullDialogOnItsOwnTallerLayout)
{
    runProgram([](CDRQDlg &dlg, QWidget *window) {
        // The template found by resource id carries the font the dialog units are based on.
        const mfc::DialogTemplate *t = mfc::FindDialogTemplate(IDD_MAIN_DIALOG);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->fontFace, "System");
        EXPECT_EQ(t->pointSize, 10);
        EXPECT_EQ(t->weight, 0);
        EXPECT_EQ(t->charset, 1);
        EXPECT_EQ(guitest::Utf8(window->windowTitle()), "Power Meter 20210309");
        // Dialog units scale x by a quarter and y by an eighth of the 8 x 16 cell: 518 * 8 / 4 =
        // 1036 and 414 * 16 / 8 = 828.
        const mfc::DialogUnits units = mfc::DialogUnits::ForTemplate(*t);
        // 518 x 414 units on the system font's 8 x 16 grid, at 96 DPI.
        EXPECT_EQ(window->size(), QSize(1036, 828));

        // The same controls as the full edition's first 44, in the same
        // (tab) order, each where this edition's template puts it.
        const std::vector<mfc::ControlTemplate> &full = resources::FullMainDialogControls();
        // Exactly 44 template entries and 44 widgets, so walking one index lines each widget up
        // with its entry.
        ASSERT_EQ(t->controls.size(), 44u);
        const std::vector<QWidget *> widgets = guitest::Controls(window);
        ASSERT_EQ(widgets.size(), 44u);
        for (size_t i = 0; i < t->controls.size(); ++i) {
            const mfc::ControlTemplate &control = t->controls[i];
            // Id, class, style and text must match the full edition's entry at the same index;
            // only the position comes from this edition's template.
            EXPECT_EQ(control.id, full[i].id) << i;
            EXPECT_STREQ(control.className, full[i].className) << i;
            EXPECT_EQ(control.style, full[i].style) << i;
            EXPECT_STREQ(control.text, full[i].text) << i;
            EXPECT_EQ(widgets[i]->pos(), units.toPixels(control.x, control.y, control.cx, control.cy).topLeft())
                << control.id;
            EXPECT_TRUE(widgets[i]->isVisible()) << control.id;
        }
        // The exit button is larger and lower; the user-information group
        // spans the dialog.
        EXPECT_EQ(widgets[0]->size(), units.toPixels(395, 347, 107, 47).size());
        EXPECT_EQ(guitest::Control(window, IDC_GROUP_USER)->size(), units.toPixels(15, 54, 489, 83).size());
        // The full edition's live-reading edit and its wavelength button and combo do not exist in
        // this dialog.
        for (int id : {IDC_EDIT_LIVE, IDC_BTN_WAVE, IDC_COMBO_WAVE})
            EXPECT_EQ(dlg.GetDlgItem(id), nullptr) << id;

        // Focus settles on IDOK through the event loop, so the check polls.
        EXPECT_TRUE(guitest::WaitFor([&] { return QApplication::focusWidget() == guitest::Control(window, IDOK); }));
        // Both state icons start closed and unlinked.
        EXPECT_EQ(mfc::IconResourceId(dlg.m_portIcon.GetIcon()), IDI_PORT_CLOSED);
        EXPECT_EQ(mfc::IconResourceId(dlg.m_linkIcon.GetIcon()), IDI_UNLINKED);
        // The four buttons with consecutive ids from IDC_BTN_DOWNLOAD each carry an icon.
        for (int k = 0; k < 4; ++k)
            EXPECT_FALSE(qobject_cast<QPushButton *>(guitest::Control(window, IDC_BTN_DOWNLOAD + k))->icon().isNull());
        // Three languages are listed, and the port list stays empty until it is dropped down.
        EXPECT_EQ(dlg.m_comboLanguage.GetCount(), 3);
        EXPECT_EQ(dlg.m_comboPort.GetCount(), 0);
        // No live-reading poll: the dialog has no timer to stop, nor a
        // handler for one.
        EXPECT_FALSE(dlg.KillTimer(0));
        EXPECT_FALSE(dlg.HasMessageHandler(WM_TIMER));
        EXPECT_TRUE(dlg.HasMessageHandler(WM_SERIAL_BYTE));

        dlg.EndDialog(IDOK);
    });
}

TEST_F(RefMainDialogTest, EveryTextThatFitsTheOriginalGridFitsItsControlInEachLanguage)
{
    runProgram([](CDRQDlg &dlg, QWidget *window) {
        // 13 static texts, 11 push buttons and 7 column titles.
        dialoglook::CheckEveryLanguage(window, "drq", 31);
        dlg.EndDialog(IDOK);
    });
}

TEST_F(RefMainDialogTest, ApplicationIconHasALargeAndASmallImage)
{
    runProgram([](CDRQDlg &dlg, QWidget *) {
        // The large icon of IDR_MAINFRAME is 32 x 32.
        EXPECT_EQ(mfc::IconResourceId(dlg.GetIcon(TRUE)), IDR_MAINFRAME);
        EXPECT_EQ(mfc::IconPixmap(dlg.m_hIcon).size(), QSize(32, 32));
        const auto small = static_cast<HICON>(
            LoadImage(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
        ASSERT_NE(small, nullptr);
        // The small image is a picture of its own, not the large one scaled.
        const QImage drawn(":/drq/icons/drq_128_16.png");
        ASSERT_FALSE(drawn.isNull());
        // Both sides are converted to ARGB32, so the comparison is pixel by pixel whatever format
        // each was stored in.
        EXPECT_EQ(mfc::IconPixmap(small).toImage().convertToFormat(QImage::Format_ARGB32),
                  drawn.convertToFormat(QImage::Format_ARGB32));
        dlg.EndDialog(IDOK);
    });
}

TEST_F(RefMainDialogTest, AboutBoxShowsTheReferenceEditionsSecondLine)
{
    runProgram([](CDRQDlg &dlg, QWidget *window) {
        std::vector<std::string> menu;
        std::vector<std::string> labels;
        std::string caption;
        // Both handlers are set up before the keys that open them and run while they are shown:
        // Alt+Space opens the system menu, A picks About, and Escape closes the About box.
        guitest::InLoop([&] {
            auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(popup, nullptr);
            menu = guitest::MenuTexts(popup);
            guitest::InLoop([&] {
                QWidget *about = guitest::ActiveDialog();
                ASSERT_TRUE(about && about != window);
                caption = guitest::Utf8(about->windowTitle());
                EXPECT_EQ(about->size(), QSize(353, 83));
                const dialoglook::Check check = dialoglook::CheckTexts(about, IDD_ABOUTBOX);
                EXPECT_EQ(check.checked, 3);
                EXPECT_TRUE(check.clipped.empty()) << dialoglook::Lines(check.clipped);
                guitest::SaveScreenshot(about, "drq_about_box");
                for (QWidget *control : guitest::Controls(about))
                    if (auto *label = qobject_cast<QLabel *>(control); label && label->pixmap().isNull())
                        labels.push_back(guitest::Utf8(label->text()));
                QTest::keyClick(about, Qt::Key_Escape);
            });
            QTest::keyClick(popup, Qt::Key_A);
        });
        QTest::keyClick(window, Qt::Key_Space, Qt::AltModifier);
        ASSERT_FALSE(menu.empty());
        // The last system-menu entry is the About command.
        EXPECT_EQ(menu.back(), "About VXL(&A)...");
        EXPECT_EQ(caption, "About VXL");
        EXPECT_EQ(labels, (std::vector<std::string>{"Power Meter", "DRQ Version 1.0.0.1"}));
        dlg.EndDialog(IDOK);
    });
}

TEST_F(RefMainDialogTest, VersionDataNamesTheReferenceEdition)
{
    // The version strings are copied into a map, so a missing key reads as an empty string and
    // fails its check.
    const mfc::VersionResource *version = mfc::CurrentResources()->version;
    ASSERT_NE(version, nullptr);
    std::map<std::string, std::string> strings;
    for (const auto &[key, value] : version->strings)
        strings[key] = value;
    EXPECT_EQ(strings["FileDescription"], "Microsoft 基础类应用程序");
    EXPECT_EQ(strings["InternalName"], "DRQ");
    EXPECT_EQ(strings["OriginalFilename"], "DRQ.EXE");
    EXPECT_EQ(strings["ProductName"], "应用程序");
    EXPECT_EQ(strings["FileVersion"], "1, 0, 0, 1");
    // The numeric file version's last part matches the "1, 0, 0, 1" string.
    EXPECT_EQ(version->fileVersion[3], 1);
}

TEST_F(RefMainDialogTest, SendsNothingToTheMeterWhileTheUserDoesNothing)
{
    // COM3 is made to lead to the fake meter.
    testsupport::DeviceMapFolder devices;
    testsupport::FakeMeter meter;
    devices.Link(3, meter.DevicePath());
    runProgram([&](CDRQDlg &dlg, QWidget *) {
        // The port is opened and its worker started, so any request the dialog queued would reach
        // the meter.
        ASSERT_TRUE(dlg.m_port.OpenPort(&dlg, 3, 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512));
        dlg.m_port.StartWorker();
        // Longer than the full edition's poll interval (2 s).
        QDeadlineTimer idle(2300);
        while (!idle.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(meter.Received().empty());
        dlg.EndDialog(IDOK);
    });
}

} // namespace
