// The full edition's main dialog and About box, driven as a person would.
#include "vxlprogramtest.h"
#include "fulledition/drqdlg.h"
#include "devicemapfolder.h"
#include "dialoglook.h"
#include "fakemeter.h"
#include "guitest.h"
#include "mfc/dc.h"
#include "mfc/dialogbuilder.h"
#include "mfc/gdi.h"
#include "mfc/icon.h"
#include "mfc/listview.h"
#include "mfc/resources.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

class MainDialogTest : public ProgramTest {};

TEST_F(MainDialogTest, ComesUpWithEveryControlInPlaceTheStatusIconsAndTheFocusOnExit)
{
    // The callback runs while the dialog is up; runProgram hands back a result that is checked
    // once the dialog has ended.
    const BOOL result = runProgram([](CDRQDlg &dlg, QWidget *window) {
        const mfc::DialogTemplate *t = mfc::FindDialogTemplate(IDD_MAIN_DIALOG);
        // The loop below pairs template entry i with widget i, which holds only if both come in
        // the same order.
        ASSERT_EQ(t->controls.size(), 47u);
        EXPECT_EQ(guitest::Controls(window).size(), 47u);
        EXPECT_EQ(guitest::Utf8(window->windowTitle()), "Power Meter");
        const mfc::DialogUnits units = mfc::DialogUnits::ForTemplate(*t);
        // 518 x 356 units on the system font's 8 x 16 grid, at 96 DPI.
        EXPECT_EQ(window->size(), QSize(1036, 712));
        std::vector<int> tabStops;
        for (size_t i = 0; i < t->controls.size(); ++i) {
            const mfc::ControlTemplate &control = t->controls[i];
            QWidget *widget = guitest::Controls(window)[i];
            // Each widget's top-left corner is the template rectangle converted from dialog units
            // to pixels.
            EXPECT_EQ(widget->pos(), units.toPixels(control.x, control.y, control.cx, control.cy).topLeft())
                << control.id;
            EXPECT_TRUE(widget->isVisible()) << control.id;
            // Tab stops are collected in template order; the walk at 237 must match this order
            // exactly.
            if (control.style & WS_TABSTOP)
                tabStops.push_back(control.id);
        }

        // Tab walks the tab stops in template order, starting at the exit button.
        ASSERT_TRUE(guitest::WaitFor([&] { return QApplication::focusWidget() == guitest::Control(window, IDOK); }));
        std::vector<int> walked;
        // One Tab press per stop, recording the focused control's id before each press (0 when
        // nothing has focus).
        for (size_t i = 0; i < tabStops.size(); ++i) {
            CWnd *focus = CWnd::GetFocus();
            walked.push_back(focus ? focus->GetDlgCtrlID() : 0);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(walked, tabStops);

        EXPECT_EQ(IconId(dlg.m_portIcon), IDI_PORT_CLOSED);
        EXPECT_EQ(IconId(dlg.m_linkIcon), IDI_UNLINKED);
        EXPECT_EQ(mfc::IconResourceId(dlg.GetIcon(TRUE)), IDR_MAINFRAME);
        EXPECT_EQ(mfc::IconResourceId(dlg.GetIcon(FALSE)), IDR_MAINFRAME);
        // m_btn[0] to m_btn[3] are attached to the four ids that follow IDC_BTN_DOWNLOAD; none is
        // flat and each shows an icon. m_btn[4] is left unattached.
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(dlg.m_btn[k].m_hWnd, dlg.GetDlgItem(IDC_BTN_DOWNLOAD + k)->m_hWnd);
            EXPECT_FALSE(dlg.m_btn[k].GetFlat());
            EXPECT_FALSE(qobject_cast<QPushButton *>(guitest::Control(window, IDC_BTN_DOWNLOAD + k))->icon().isNull());
        }
        EXPECT_EQ(mfc::IconResourceId(dlg.m_btn[3].GetIcon()), IDI_SAVE);
        EXPECT_EQ(dlg.m_btn[4].m_hWnd, nullptr);

        // With no settings file: three languages, the first one Chinese; empty port and wave
        // lists; no port selected (-1); language 0.
        EXPECT_EQ(dlg.m_comboLanguage.GetCount(), 3);
        CString entry;
        dlg.m_comboLanguage.GetLBText(0, entry);
        EXPECT_EQ(entry, "中文");
        EXPECT_EQ(dlg.m_comboPort.GetCount(), 0);
        EXPECT_EQ(dlg.m_comboWave.GetCount(), 0);
        EXPECT_EQ(dlg.m_comboWave.GetCurSel(), CB_ERR);
        EXPECT_EQ(dlg.m_selectedPort, -1);
        EXPECT_EQ(dlg.m_language, 0);

        dlg.EndDialog(IDOK);
    });
    // The result is FALSE even though the dialog ended with IDOK, and no main window is left
    // afterwards.
    EXPECT_EQ(result, FALSE);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST_F(MainDialogTest, EveryTextThatFitsTheOriginalGridFitsItsControlInEachLanguage)
{
    runProgram([](CDRQDlg &dlg, QWidget *window) {
        // 13 static texts, 12 push buttons and 7 column titles.
        dialoglook::CheckEveryLanguage(window, "vxl", 32);
        dlg.EndDialog(IDOK);
    });
}

TEST_F(MainDialogTest, TheLiveReadingShowsTheDialogsFaceAndTheListAboutTenRows)
{
    runProgram([](CDRQDlg &dlg, QWidget *window) {
        // A read-only edit, painted as the dialog's face.
        auto *live = qobject_cast<QPlainTextEdit *>(guitest::Control(window, IDC_EDIT_LIVE));
        ASSERT_NE(live, nullptr);
        const QImage shown = live->grab().toImage();
        // The pixel at the centre is packed with RGB so it can be compared with the COLORREF that
        // GetSysColor returns.
        const QRgb inside = shown.pixel(shown.width() / 2, shown.height() / 2);
        EXPECT_EQ(RGB(qRed(inside), qGreen(inside), qBlue(inside)), GetSysColor(COLOR_BTNFACE));

        // Rows as tall as the list-view makes them for the dialog's font:
        // about ten show at once.
        for (int row = 0; row < 20; ++row)
            dlg.m_list.InsertItem(row, std::to_string(row + 1).c_str());
        mfc::ListView *view = dlg.m_list.View();
        // A row is at most 5 pixels taller than the font line.
        EXPECT_LE(view->rowHeight(0), view->fontMetrics().height() + 5);
        // Integer division counts only whole rows: a 200-pixel viewport with 20-pixel rows gives
        // 10.
        const int visible = view->viewport()->height() / view->rowHeight(0);
        EXPECT_GE(visible, 9);
        EXPECT_LE(visible, 11);
        dlg.EndDialog(IDOK);
    });
}

TEST_F(MainDialogTest, ReadsTheWavelengthListUpToTheFirstMissingKey)
{
    // wave3=0 ends the list, so wave4 is never read. Language=258 is expected to come out as 2,
    // its low byte (258 - 256 = 2).
    writeSettings("[Section]\nLanguage=258\nwave1=850\nwave2=1300\nwave3=0\nwave4=1550\n");
    runProgram([](CDRQDlg &dlg, QWidget *) {
        EXPECT_EQ(dlg.m_language, 2);
        ASSERT_EQ(dlg.m_comboWave.GetCount(), 2);
        CString text;
        dlg.m_comboWave.GetLBText(1, text);
        EXPECT_EQ(text, "1300 nm");
        // The first wavelength is selected, and entries read "<value> nm".
        EXPECT_EQ(dlg.m_comboWave.GetCurSel(), 0);
        EXPECT_EQ(dlg.m_waves[0], 850);
        EXPECT_EQ(dlg.m_waves[1], 1300);
        // m_waves[3] stays 0 because reading stopped at wave3.
        EXPECT_EQ(dlg.m_waves[3], 0);
        dlg.EndDialog(IDOK);
    });
}

// One way of ending the dialog and the value DoModal must then return.
struct EndCase {
    const char *name;
    std::function<void(QWidget *)> act;
    INT_PTR result;
};

TEST_F(MainDialogTest, EndsThroughTheExitButtonEnterEscapeAndTheCloseCommand)
{
    // Exit and Enter end with IDOK; Escape, the close box and the system menu's Close end with
    // IDCANCEL.
    const std::vector<EndCase> cases = {
        {"exit button", [](QWidget *w) { QTest::mouseClick(guitest::Control(w, IDOK), Qt::LeftButton); }, IDOK},
        {"enter in the company field",
         [](QWidget *w) {
             QWidget *company = guitest::Control(w, IDC_EDIT_COMPANY);
             company->setFocus();
             QTest::keyClicks(company, "ACME");
             QTest::keyClick(company, Qt::Key_Return);
         },
         IDOK},
        // The live-reading box keeps its Enter, and the keyboard still works
        // afterwards.
        {"enter in the live-reading box, then in the company field",
         [](QWidget *w) {
             QTest::mouseClick(guitest::Control(w, IDC_EDIT_LIVE), Qt::LeftButton);
             guitest::PressKey(guitest::Control(w, IDC_EDIT_LIVE), Qt::Key_Return);
             if (!w->isVisible())
                 ADD_FAILURE() << "Enter in the live-reading box ended the dialog";
             QTest::mouseClick(guitest::Control(w, IDC_EDIT_COMPANY), Qt::LeftButton);
             guitest::PressKey(guitest::Control(w, IDC_EDIT_COMPANY), Qt::Key_Return);
         },
         IDOK},
        {"escape", [](QWidget *w) { QTest::keyClick(guitest::Control(w, IDC_EDIT_MODEL), Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](QWidget *w) { w->close(); }, IDCANCEL},
        {"system menu close",
         [](QWidget *w) {
             // Queued first, this runs once Alt+Space has opened the system menu, and C then picks
             // Close.
             guitest::InLoop([] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_C); });
             QTest::keyClick(w, Qt::Key_Space, Qt::AltModifier);
         },
         IDCANCEL},
    };
    for (const EndCase &c : cases) {
        CDRQDlg dlg;
        // The action is queued so that it runs inside the modal loop DoModal starts at 370.
        guitest::InLoop([&] {
            if (QWidget *window = guitest::ActiveDialog())
                c.act(window);
        });
        QTimer watchdog; // ends the dialog only when the case failed to
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { guitest::CloseAllDialogs(); });
        // Sixty seconds is far longer than any working case needs.
        watchdog.start(60000);
        EXPECT_EQ(dlg.DoModal(), c.result) << c.name;
        // DoModal returns only after the window handle has been released.
        EXPECT_EQ(dlg.m_hWnd, nullptr) << c.name;
    }
}

// Opens the About box from the system menu with `choose`, checks it and
// closes it with `close`; returns the About box's window.
QWidget *openAbout(QWidget *window, std::function<void(QMenu *)> choose, std::function<void(QWidget *)> close,
                   std::vector<std::string> *menuTexts = nullptr)
{
    // Stays null if the system menu or the About box fails to appear, which the caller checks.
    QWidget *about = nullptr;
    // Nested loops: the outer one runs once Alt+Space at 413 has opened the menu, and the inner
    // one once `choose` has made the About box active. Each is queued before the action that opens
    // the window it waits for.
    guitest::InLoop([&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no system menu";
            return;
        }
        if (menuTexts)
            *menuTexts = guitest::MenuTexts(menu);
        guitest::InLoop([&] {
            about = guitest::ActiveDialog();
            if (!about || about == window) {
                ADD_FAILURE() << "no About box";
                return;
            }
            EXPECT_EQ(guitest::Utf8(about->windowTitle()), "About VXL");
            const auto controls = guitest::Controls(about);
            EXPECT_EQ(controls.size(), 4u);
            auto *icon = qobject_cast<QLabel *>(controls.at(0));
            EXPECT_FALSE(icon && icon->pixmap().isNull());
            EXPECT_EQ(guitest::Utf8(qobject_cast<QLabel *>(controls.at(1))->text()), "Power Meter");
            EXPECT_EQ(guitest::Utf8(qobject_cast<QPushButton *>(controls.at(3))->text()), "close");
            // While the About box is up, the main window is disabled or no longer the active
            // window.
            EXPECT_FALSE(window->isEnabled() && window->isActiveWindow());
            // 235 x 55 units on the 6 x 12 grid of its font, at 96 DPI.
            EXPECT_EQ(about->size(), QSize(353, 83));
            const dialoglook::Check check = dialoglook::CheckTexts(about, IDD_ABOUTBOX);
            // Three of the About box's four controls hold text to check; the fourth is the icon.
            EXPECT_EQ(check.checked, 3);
            EXPECT_TRUE(check.clipped.empty()) << dialoglook::Lines(check.clipped);
            guitest::SaveScreenshot(about, "vxl_about_box");
            close(about);
        });
        choose(menu);
    });
    QTest::keyClick(window, Qt::Key_Space, Qt::AltModifier);
    return about;
}

TEST_F(MainDialogTest, SystemMenuEndsWithTheAboutItemWhichOpensAFreshAboutBoxEachTime)
{
    runProgram([](CDRQDlg &dlg, QWidget *window) {
        // A presses the (&A) accelerator of the About item; the mouse path clicks the centre of
        // the menu's last action instead.
        const auto byKey = [](QMenu *menu) { QTest::keyClick(menu, Qt::Key_A); };
        const auto byMouse = [](QMenu *menu) {
            QAction *last = menu->actions().back();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(last).center());
        };
        struct CloseCase {
            const char *name;
            std::function<void(QMenu *)> choose;
            std::function<void(QWidget *)> close;
        };
        const std::vector<CloseCase> cases = {
            {"button", byMouse, [](QWidget *a) { QTest::mouseClick(guitest::Controls(a).at(3), Qt::LeftButton); }},
            {"enter", byKey, [](QWidget *a) { QTest::keyClick(a, Qt::Key_Return); }},
            {"escape", byKey, [](QWidget *a) { QTest::keyClick(a, Qt::Key_Escape); }},
            {"close box", byKey, [](QWidget *a) { a->close(); }},
        };
        std::vector<std::string> texts;
        for (const CloseCase &c : cases) {
            QWidget *about = openAbout(window, c.choose, c.close, &texts);
            EXPECT_NE(about, nullptr) << c.name;
            // After every kind of close the main dialog is active again, so the next case opens a
            // new About box.
            EXPECT_EQ(guitest::ActiveDialog(), window) << c.name;
            ASSERT_GE(texts.size(), 2u);
            // An empty separator comes just before the About item, which is last.
            EXPECT_EQ(texts[texts.size() - 2], "");
            EXPECT_EQ(texts.back(), "About VXL(&A)...");
        }
        EXPECT_TRUE(window->isVisible());
        dlg.EndDialog(IDOK);
    });
}

TEST_F(MainDialogTest, EverySystemCommandFrom0x10To0x1FOpensTheAboutBox)
{
    runProgram([](CDRQDlg &dlg, QWidget *window) {
        int opened = 0;
        // 0x0F to 0x20 is 18 commands; only the 16 inside the range open the box, and the two at
        // the edges check that it stops there.
        for (UINT command = 0x0F; command <= 0x20; ++command) {
            guitest::InLoop([&] {
                QWidget *front = guitest::ActiveDialog();
                if (front && front != window) {
                    ++opened;
                    // SendMessage blocks while the About box runs its own modal loop; Escape
                    // closes it so the send can return.
                    QTest::keyClick(front, Qt::Key_Escape);
                }
            });
            dlg.SendMessage(WM_SYSCOMMAND, command, 0);
            QApplication::processEvents(); // the check above runs here when no box opened
        }
        EXPECT_EQ(opened, 16);
        dlg.EndDialog(IDOK);
    });
}

TEST_F(MainDialogTest, DrawsTheApplicationIconCentredWhileMinimised)
{
    // DrawIcon calls are recorded from here on, so the painting can be checked below.
    mfc::RecordDrawnIcons(true);
    runProgram([](CDRQDlg &dlg, QWidget *window) {
        EXPECT_EQ(dlg.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(dlg.m_hIcon));
        mfc::ClearDrawnIcons();
        dlg.SendMessage(WM_PAINT);
        EXPECT_TRUE(mfc::DrawnIcons().empty()); // not minimised: the ordinary painting

        window->showMinimized();
        ASSERT_TRUE(dlg.IsIconic());
        struct Case {
            int width, height, x, y;
        };
        // The expected positions fit a 32-pixel icon: (33 - 32 + 1) / 2 = 1 and (40 - 32 + 1) / 2
        // = 4, while a 20-pixel window gives (20 - 32 + 1) / 2 = -5, since integer division
        // truncates toward zero.
        for (const Case &c : {Case{33, 40, 1, 4}, Case{20, 20, -5, -5}}) {
            window->setFixedSize(c.width, c.height);
            mfc::ClearDrawnIcons();
            dlg.SendMessage(WM_PAINT);
            const auto drawn = mfc::DrawnIcons();
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_EQ(drawn[0].x, c.x) << c.width;
            EXPECT_EQ(drawn[0].y, c.y) << c.height;
            EXPECT_EQ(drawn[0].icon, dlg.m_hIcon);
        }
        dlg.EndDialog(IDOK);
    });
    // Recording is turned off again so that later tests paint without it.
    mfc::RecordDrawnIcons(false);
}

// The main dialog with a count of the bytes that reach it.
class CCountingDlg : public CDRQDlg {
    DECLARE_MESSAGE_MAP()

public:
    // Atomic because WaitFor reads the count while serial messages keep arriving.
    std::atomic<int> bytes{0};

protected:
    // Counts the byte and then passes it on to the dialog's own handler, so the usual handling
    // still runs.
    afx_msg LRESULT OnCountedByte(WPARAM wParam, LPARAM lParam)
    {
        ++bytes;
        return OnSerialByte(wParam, lParam);
    }
};

// Sends WM_SERIAL_BYTE to the counting handler in place of the base class's entry.
BEGIN_MESSAGE_MAP(CCountingDlg, CDRQDlg)
    ON_MESSAGE(WM_SERIAL_BYTE, &CCountingDlg::OnCountedByte)
END_MESSAGE_MAP()

TEST_F(MainDialogTest, EndingWhileThePortIsOpenAndBytesArriveEndsTheWorkerAndClosesTheDevice)
{
    testsupport::DeviceMapFolder devices;
    testsupport::FakeMeter meter;
    devices.Link(3, meter.DevicePath());
    {
        // The scope makes sure the dialog and its port are destroyed before the port is opened
        // again at 539.
        CCountingDlg dlg;
        guitest::RunModal([&] { return static_cast<long long>(dlg.DoModal()); },
                          [&](QWidget *window) {
                              ASSERT_TRUE(dlg.m_port.OpenPort(&dlg, 3, 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512));
                              dlg.m_port.StartWorker();
                              // The meter sends for as long as it lives: bytes are
                              // still coming as the dialog goes, and after.
                              meter.StartStreaming({0x55}, std::chrono::milliseconds(1));
                              // Waiting for more than 20 bytes makes sure the stream is running
                              // when exit is clicked.
                              ASSERT_TRUE(guitest::WaitFor([&] { return dlg.bytes > 20; }));
                              QTest::mouseClick(guitest::Control(window, IDOK), Qt::LeftButton);
                          });
        EXPECT_EQ(dlg.m_hWnd, nullptr);
    }
    // The worker has ended and the device is closed: the port opens again.
    CSerialPort again;
    EXPECT_TRUE(again.OpenPort(nullptr, 3, 9600, 'N', 8, 1, EV_RXCHAR, 512));
}

} // namespace
