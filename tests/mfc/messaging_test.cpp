// Messages into dialogs: control notifications, sends from other threads,
// timers, the system menu, message boxes and exceptions from handlers.
#include "dialogrun.h"

#include "mfc/dialogwindow.h"
#include "win32/error.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

TEST_F(FrameworkTest, ComboBoxDropDownRefillsBeforeShowingAndCloseUpSeesTheChoice)
{
    CTestDlg dlg;
    RunDialog(dlg, [&](QWidget *dialog) {
        auto *combo = qobject_cast<QComboBox *>(guitest::Control(dialog, IDC_T_COMBO));
        combo->showPopup();
        // The handler ran before the popup opened: it saw no selection, the combo being empty, and
        // had already refilled it to three entries.
        EXPECT_EQ(dlg.dropDownSelections, std::vector<int>{CB_ERR});
        EXPECT_EQ(combo->count(), 3);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        // Click the second entry.
        QAbstractItemView *view = combo->view();
        const QPoint second = view->visualRect(view->model()->index(1, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
        // closeUpSelection starts at -2, which neither CB_ERR nor an index takes, so a change
        // shows the close-up handler ran.
        EXPECT_TRUE(guitest::WaitFor([&] { return dlg.closeUpSelection != -2; }));
        EXPECT_EQ(dlg.closeUpSelection, 1);
        // Index 1 of the refilled list is "two", and the close-up handler already saw that choice.
        EXPECT_EQ(guitest::Utf8(combo->currentText()), "two");
        dlg.EndDialog(IDOK);
    });
}

TEST_F(FrameworkTest, ASendFromAnotherThreadWaitsForTheHandlerAlsoWhileABoxIsOpen)
{
    CTestDlg dlg;
    std::atomic<LRESULT> replied{0};
    std::atomic<bool> sentDuringBox{false};
    // The box is held open until the worker's send has returned, so that send must be served by
    // the box's own loop.
    guitest::AnswerBoxes([&](const win32::MessageBoxRequest &) -> std::optional<int> {
        if (!sentDuringBox)
            return std::nullopt;
        return IDOK;
    });
    RunDialog(dlg, [&](QWidget *) {
        const HWND hwnd = dlg.m_hWnd;
        std::thread worker([&] {
            // Wait until the box below is open, then send into its loop.
            while (win32::ShownMessageBoxes().empty())
                std::this_thread::yield();
            // OnUser answers wParam + 1, so this send should return 8.
            replied = SendMessageA(hwnd, WM_T_USER, 7, 3);
            sentDuringBox = true;
        });
        // Blocks in the box's loop until the answerer gives IDOK, which happens only after the
        // send came back.
        dlg.MessageBox("waiting", "Test", MB_OK);
        worker.join();
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(replied.load(), 8);
    EXPECT_EQ(dlg.userMessages, std::vector<WPARAM>{7});
}

// A message that no handler of the dialog takes (its default processing
// does nothing with it) is answered from another thread without the
// dialog's thread, which here does not serve sends at all; one that a
// handler takes still waits for that handler on the dialog's thread; once
// the dialog is gone, either send fails at once.
TEST_F(FrameworkTest, ASendFromAnotherThreadThatNoHandlerTakesIsAnsweredWithoutTheDialog)
{
    CTestDlg dlg;
    HWND hwnd = nullptr;
    // Each send runs on its own thread and returns its result with the last error, cleared first
    // so an earlier code cannot pass as this send's.
    auto send = [&](UINT message, WPARAM wParam) {
        return std::async(std::launch::async, [=] {
            SetLastError(0);
            const LRESULT result = SendMessageA(hwnd, message, wParam, 0);
            return std::pair{result, GetLastError()};
        });
    };
    // Polls the future and serves sends on this thread between polls, for a send that needs a
    // handler run here.
    auto serveUntil = [](auto &sent) {
        while (sent.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            win32::WaitAndServeSentMessages(10);
        return sent.get();
    };
    RunDialog(dlg, [&](QWidget *) {
        hwnd = dlg.m_hWnd;
        auto unhandled = send(WM_T_USER + 1, 5);
        // Nothing serves sends on this thread yet, so a ready future here shows the unhandled
        // message was answered without it.
        EXPECT_EQ(unhandled.wait_for(std::chrono::seconds(30)), std::future_status::ready)
            << "the send waited for the dialog's thread";
        EXPECT_EQ(serveUntil(unhandled), std::pair(LRESULT{0}, DWORD{0}));

        // WM_T_USER reaches OnUser, giving 7 + 1; it can only complete while serveUntil serves it.
        auto handled = send(WM_T_USER, 7);
        EXPECT_EQ(serveUntil(handled), std::pair(LRESULT{8}, DWORD{0}));
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.userMessages, std::vector<WPARAM>{7});
    // After EndDialog the handle names no window, so both messages fail alike: 0 with
    // ERROR_INVALID_WINDOW_HANDLE.
    for (UINT message : {UINT{WM_T_USER + 1}, UINT{WM_T_USER}}) {
        auto gone = send(message, 1);
        EXPECT_EQ(gone.get(), std::pair(LRESULT{0}, DWORD{ERROR_INVALID_WINDOW_HANDLE})) << message;
    }
}

// Threads send without a pause, so that a send is always waiting: the
// dialog's loop still runs its timer and the toolkit's posted events
// between the sends it serves.
TEST_F(FrameworkTest, TimerTicksAndPostedEventsRunWhileSendsKeepComing)
{
    CTestDlg dlg;
    std::atomic<bool> stop{false};
    std::atomic<bool> cut{false};
    std::atomic<int> ended{0};
    // Four senders keep a send waiting nearly all the time.
    constexpr int kSenders = 4;
    RunDialog(dlg, [&](QWidget *) {
        const HWND hwnd = dlg.m_hWnd;
        auto flood = [&] {
            // A safety stop keeps a starved loop from hanging the test.
            const auto safetyStop = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!stop) {
                if (std::chrono::steady_clock::now() > safetyStop) {
                    cut = true;
                    break;
                }
                SendMessageA(hwnd, WM_T_USER, 1, 0);
            }
            ++ended;
        };
        std::vector<std::thread> senders;
        for (int i = 0; i < kSenders; ++i)
            senders.emplace_back(flood);
        // More than 100 served sends shows the flood is reaching the handler before the timer
        // starts.
        EXPECT_TRUE(guitest::WaitFor([&] { return dlg.userMessages.size() > 100; }));
        EXPECT_NE(dlg.SetTimer(5, 10), 0u);
        const int ticks = dlg.timerTicks;
        bool posted = false;
        // A queued call runs only when the loop dispatches posted events, so this checks those are
        // not starved by the sends.
        QMetaObject::invokeMethod(
            qApp, [&] { posted = true; }, Qt::QueuedConnection);
        // Two ticks past the count at start and the posted call must both come while sends keep
        // arriving; cut ends the wait early if a sender reached its safety stop.
        EXPECT_TRUE(guitest::WaitFor([&] { return (posted && dlg.timerTicks >= ticks + 2) || cut; }, 60000));
        EXPECT_FALSE(cut);
        stop = true;
        // The senders need their last sends served to see the stop.
        EXPECT_TRUE(guitest::WaitFor([&] { return ended == kSenders; }, 60000));
        // Joining only after every sender has ended keeps join from blocking this thread while a
        // sender still waits on it.
        for (std::thread &sender : senders)
            sender.join();
        dlg.KillTimer(5);
        dlg.EndDialog(IDOK);
    });
}

TEST_F(FrameworkTest, TimerTicksReachTheHandlerInsideABoxAndStopWhenKilled)
{
    CTestDlg dlg;
    int ticksWhenBoxClosed = 0;
    // The box stays open until three ticks have come, so they must reach OnTimer through the box's
    // loop.
    guitest::AnswerBoxes([&](const win32::MessageBoxRequest &) -> std::optional<int> {
        if (dlg.timerTicks < 3)
            return std::nullopt;
        return IDOK;
    });
    RunDialog(dlg, [&](QWidget *) {
        EXPECT_NE(dlg.SetTimer(5, 10), 0u);
        AfxMessageBox("ticking");
        ticksWhenBoxClosed = dlg.timerTicks;
        EXPECT_TRUE(dlg.KillTimer(5));
        const int afterKill = dlg.timerTicks;
        // Six periods of 10 ms pass, and no tick may come in them.
        QTest::qWait(60);
        EXPECT_EQ(dlg.timerTicks, afterKill);
        dlg.EndDialog(IDOK);
    });
    EXPECT_GE(ticksWhenBoxClosed, 3);
}

TEST_F(FrameworkTest, BoxesShowWhatTheyWereAskedForAndAnswerWithTheButton)
{
    CTestDlg dlg;
    std::vector<int> answers;
    std::vector<QMessageBox::Icon> icons;
    std::vector<bool> ownerBlocked;
    guitest::AnswerBoxes([&](const win32::MessageBoxRequest &request) -> std::optional<int> {
        // The answerer reads the box as the active modal widget; while none is open yet it gives
        // no answer.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return std::nullopt;
        icons.push_back(box->icon());
        ownerBlocked.push_back(box->parentWidget() != nullptr);
        // OK/Cancel boxes are answered Cancel and the others OK, so each answer shows which button
        // the call returned.
        return (request.type & MB_TYPEMASK) == MB_OKCANCEL ? IDCANCEL : IDOK;
    });
    RunDialog(dlg, [&](QWidget *) {
        answers.push_back(AfxMessageBox("application box"));
        answers.push_back(dlg.MessageBox("confirm?", "VXL", MB_OKCANCEL));
        answers.push_back(dlg.MessageBox("done", "VXL", MB_OK));
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(answers, (std::vector<int>{IDOK, IDCANCEL, IDOK}));
    // AfxMessageBox adds the exclamation icon, as its type checked below shows; the dialog's two
    // boxes ask for none.
    EXPECT_EQ(icons, (std::vector<QMessageBox::Icon>{QMessageBox::Warning, QMessageBox::NoIcon, QMessageBox::NoIcon}));
    EXPECT_EQ(ownerBlocked, (std::vector<bool>{true, true, true}));
    const auto boxes = win32::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    // AfxMessageBox takes the application name as its caption, here the name main passes to
    // guitest::Main.
    EXPECT_EQ(boxes[0].caption, AfxGetAppName());
    EXPECT_EQ(boxes[0].caption, "mfc_tests");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
    // The application's box and the dialog's box are given the same owner.
    EXPECT_EQ(boxes[0].owner, boxes[1].owner);
    EXPECT_EQ(boxes[1].caption, "VXL");
    EXPECT_EQ(boxes[1].type, MB_OKCANCEL);
}

TEST_F(FrameworkTest, AnOwnedBoxGivesTheActivationBackToItsOwnerWhenItCloses)
{
    CTestDlg dlg;
    guitest::AnswerBoxes(IDOK);
    bool activeAfter = false;
    RunDialog(dlg, [&](QWidget *window) {
        // The window is made active first, so its being active after the box closes shows the
        // activation came back.
        window->activateWindow();
        ASSERT_TRUE(guitest::WaitFor([&] { return window->isActiveWindow(); }));
        dlg.MessageBox("done", "VXL", MB_OK);
        activeAfter = guitest::WaitFor([&] { return window->isActiveWindow(); });
        dlg.EndDialog(IDOK);
    });
    EXPECT_TRUE(activeAfter);
}

TEST_F(FrameworkTest, EscapeAndTheCloseBoxAnswerABoxLikeItsCancelOrOnlyButton)
{
    CTestDlg dlg;
    std::vector<int> answers;
    RunDialog(dlg, [&](QWidget *) {
        for (UINT type : {MB_OK, MB_OKCANCEL}) {
            // Escape is pressed on the modal box the following call opens: an MB_OK box answers
            // IDOK, an MB_OKCANCEL one IDCANCEL.
            guitest::InLoop([] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
            answers.push_back(dlg.MessageBox("escape", "VXL", type));
        }
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(answers, (std::vector<int>{IDOK, IDCANCEL}));
}

TEST_F(FrameworkTest, ABoxFromAnotherThreadHasNoOwnerAndLeavesTheDialogUsable)
{
    CTestDlg dlg;
    std::atomic<int> answer{0};
    bool pressedWhileOpen = false;
    bool dialogEnabled = false;
    // Records whether a box was still shown when the press reached the handler.
    dlg.onPress = [&] { pressedWhileOpen = !win32::ShownMessageBoxes().empty(); };
    // Acting as the person in front of the open box: press a button of the
    // dialog, then close the box.
    guitest::AnswerBoxes([&](const win32::MessageBoxRequest &) -> std::optional<int> {
        // Once the press has reached the dialog, the box is closed with OK.
        if (pressedWhileOpen)
            return IDOK;
        // The click goes to the dialog while the box is open and counts only if the dialog was
        // left enabled.
        QWidget *press = guitest::Control(guitest::ActiveDialog(), IDC_T_PRESS);
        dialogEnabled = press->isEnabled() && press->window()->isEnabled();
        QTest::mouseClick(press, Qt::LeftButton);
        return std::nullopt;
    });
    RunDialog(dlg, [&](QWidget *) {
        // A box with no owner, asked for from a worker thread, while the dialog's thread keeps
        // running its loop.
        std::thread worker([&] { answer = MessageBoxA(nullptr, "port failed", "Application Error", MB_ICONERROR); });
        // The answer stays 0 until the box returns.
        EXPECT_TRUE(guitest::WaitFor([&] { return answer.load() != 0; }));
        worker.join();
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(answer.load(), IDOK);
    EXPECT_TRUE(pressedWhileOpen);
    EXPECT_TRUE(dialogEnabled);
    const auto boxes = win32::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    // The box is recorded with the worker's thread, not the dialog's.
    EXPECT_NE(boxes[0].thread, std::this_thread::get_id());
}

TEST_F(FrameworkTest, AnExceptionFromAHandlerIsReportedAndTheDialogGoesOn)
{
    CTestDlg dlg;
    guitest::AnswerBoxes(IDOK);
    RunDialog(dlg, [&](QWidget *dialog) {
        // OnThrow's exception is shown in a box, answered OK, and the later press still reaches
        // its handler.
        QTest::mouseClick(guitest::Control(dialog, IDC_T_THROW), Qt::LeftButton);
        QTest::mouseClick(guitest::Control(dialog, IDC_T_PRESS), Qt::LeftButton);
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.events, (std::vector<std::string>{"throw", "press"}));
    const auto boxes = win32::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Something failed.");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
}

TEST_F(FrameworkTest, SystemMenuHoldsTheWindowCommandsAndTheAppendedItems)
{
    CTestDlg dlg;
    std::vector<std::string> texts;
    RunDialog(dlg, [&](QWidget *dialog) {
        // The action runs inside the menu's loop, which the key press below opens.
        guitest::InLoop([&] {
            QWidget *menu = QApplication::activePopupWidget();
            texts = guitest::MenuTexts(menu);
            QTest::keyClick(menu, Qt::Key_T); // the appended item's access key
        });
        // Alt+Space opens the system menu; T picks the appended item, which arrives as system
        // command IDM_T_ITEM.
        QTest::keyClick(dialog, Qt::Key_Space, Qt::AltModifier);
        EXPECT_EQ(dlg.sysCommands, std::vector<UINT>{IDM_T_ITEM});

        // A right click opens it too; Minimize minimises.
        guitest::InLoop([] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_N); });
        // A mouse context-menu event on the dialog itself opens the system menu; N picks
        // Mi&nimize, giving SC_MINIMIZE.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), dialog->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(dialog, &click);
        EXPECT_EQ(dlg.sysCommands.back(), static_cast<UINT>(SC_MINIMIZE));
        EXPECT_TRUE(dlg.IsIconic());
        // Restored so the rest of the test acts on a shown window.
        dialog->showNormal();

        // A right click on a control that takes clicks is the control's.
        bool menuOpened = false;
        // Notes and closes any popup that opens; none should open for the button.
        guitest::InLoop([&] {
            if (QWidget *menu = QApplication::activePopupWidget()) {
                menuOpened = true;
                menu->close();
            }
        });
        QWidget *press = guitest::Control(dialog, IDC_T_PRESS);
        QContextMenuEvent onButton(QContextMenuEvent::Mouse, QPoint(3, 3), press->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(press, &onButton);
        // Gives a popup the chance to open before the check.
        QApplication::processEvents();
        EXPECT_FALSE(menuOpened);

        // Close ends the dialog as Cancel.
        guitest::InLoop([] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_C); });
        // Alt+Space reaches the system menu from a focused control too; C picks Close, which ends
        // the dialog.
        QTest::keyClick(guitest::Control(dialog, IDC_T_EDIT), Qt::Key_Space, Qt::AltModifier);
    });
    EXPECT_EQ(dlg.sysCommands.back(), static_cast<UINT>(SC_CLOSE));
    // The window commands come first, then the separator and item OnInitDialog appended, its text
    // taken from string IDS_T_ITEM.
    EXPECT_EQ(texts, (std::vector<std::string>{"&Restore", "&Move", "&Size", "Mi&nimize", "", "&Close\tAlt+F4", "",
                                               "Test item(&T)..."}));
}

} // namespace
