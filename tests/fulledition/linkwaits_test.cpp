// The main dialog while the serial link's worker is busy or waits: the
// link's error box open while the user closes and reopens the port or ends
// the program, an acknowledgement box open while an assistive technology
// presses a button, and a stream of bytes that never lets up. Built for
// both editions.
#ifdef PM_REFERENCE_EDITION_TESTS
#include "drqprogramtest.h"
using EditionTest = DRQProgramTest;
#else
#include "vxlprogramtest.h"
using EditionTest = ProgramTest;
#endif
#include "portsteps.h"

#include "devicemapfolder.h"
#include "fakemeter.h"
#include "guitest.h"
#include "meter_model.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using testsupport::Bytes;

bool IsErrorBox(const win32::MessageBoxRequest &box) { return box.caption == "Application Error"; }

// The worker's error box is on the screen.
bool ErrorBoxOnScreen()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->windowTitle() == "Application Error")
            return true;
    }
    return false;
}

// Presses a control as an assistive technology does (AT-SPI's doAction).
void PressAccessibly(QWidget *control)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// A meter that keeps the line busy until told to stop, or until the owner
// window is gone. Continuous: the next burst goes out as soon as the line
// has taken the one before, so bytes are always waiting for the worker.
// Paced: the next burst goes out once the worker has read the one before and
// is back waiting for the port, where it also takes up a queued request. A
// safety stop after a long while keeps a broken program from hanging the
// test; `Cut()` tells whether the stream ran until it was told to stop.
class Flood {
public:
    enum class Pace { Continuous, UntilWorkerWaits };

    Flood(testsupport::FakeMeter &meter, CSerialPort &link, Bytes burst, Pace pace, HWND owner = nullptr) : m_pace(pace)
    {
        if (pace == Pace::UntilWorkerWaits) {
            // The hook runs on the worker while m_thread is still being
            // assigned here: it compares with the id the flood's thread
            // notes itself before its first comm call.
            win32::SetCommCallHook([this](const std::string &name) {
                if (std::this_thread::get_id() != m_floodThread.load())
                    m_workerWaits = name == "WaitCommEvent";
            });
        }
        m_thread = std::thread([this, &meter, &link, burst, owner] { run(meter, link, burst, owner); });
    }
    ~Flood() { Stop(); }

    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_pace == Pace::UntilWorkerWaits)
            win32::SetCommCallHook(nullptr);
    }
    bool Cut() const { return m_cut; }
    size_t Bursts() const { return m_bursts; }

private:
    void run(testsupport::FakeMeter &meter, CSerialPort &link, const Bytes &burst, HWND owner)
    {
        m_floodThread = std::this_thread::get_id();
        const auto safetyStop = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        auto stopped = [&] { return m_stop || (owner && !IsWindow(owner)); };
        while (!stopped()) {
            if (std::chrono::steady_clock::now() > safetyStop) {
                m_cut = true;
                return;
            }
            m_workerWaits = false;
            meter.Send(burst);
            ++m_bursts;
            while (!stopped() && !taken(meter, link))
                std::this_thread::yield();
        }
    }
    bool taken(const testsupport::FakeMeter &meter, CSerialPort &link) const
    {
        if (!meter.AllSent())
            return false;
        if (m_pace == Pace::Continuous)
            return true;
        DWORD errors = 0;
        COMSTAT status{};
        HANDLE port = link.m_hPort.load();
        const bool read = !port || (ClearCommError(port, &errors, &status) && status.cbInQue == 0);
        return read && m_workerWaits;
    }

    const Pace m_pace;
    std::atomic<std::thread::id> m_floodThread;
    std::atomic<bool> m_workerWaits{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cut{false};
    std::atomic<size_t> m_bursts{0};
    std::thread m_thread;
};

// The meter streams without end and faster than the program reads (a meter
// on a native USB port, or a pseudo-terminal at full speed: no line speed
// holds it back), so the link's input queue never reads empty. The safety
// stop only keeps a program that waits for the stream to end from hanging
// the test; the meter's StreamCut() tells that it did.
constexpr auto kStreamSafetyStop = std::chrono::seconds(60);
constexpr int kWellPastTheSafetyStopMs = 150000;

// Counts the link's one-byte reads: once some have been made the worker is
// inside its read loop, where the stream keeps it.
class WorkerReads {
public:
    WorkerReads()
    {
        win32::SetCommCallHook([count = m_count](const std::string &name) {
            if (name == "ReadFile")
                ++*count;
        });
    }
    ~WorkerReads() { win32::SetCommCallHook(nullptr); }
    size_t Count() const { return *m_count; }

private:
    std::shared_ptr<std::atomic<size_t>> m_count = std::make_shared<std::atomic<size_t>>(0);
};

bool StartEndlessStream(testsupport::FakeMeter &meter, const WorkerReads &reads)
{
    meter.StartStreaming({0x5A}, std::chrono::milliseconds(0), kStreamSafetyStop);
    return guitest::WaitFor([&] { return reads.Count() >= 100; });
}

size_t RequestsFor(const testsupport::FakeMeter &meter, BYTE command)
{
    size_t count = 0;
    for (const auto &frame : meter.Requests())
        count += frame[2] == command;
    return count;
}

// CLOSE COM as a person does it: the port button, or in the reference
// edition dropping the port list down.
void ClosePortByHand(QWidget *window)
{
#ifdef PM_REFERENCE_EDITION_TESTS
    portsteps::DropDown(window);
#else
    portsteps::ClickPortButton(window);
#endif
}

class LinkWaitsTest : public EditionTest {
protected:
    void SetUp() override
    {
        EditionTest::SetUp();
        portsteps::HideMachinePorts(devices);
        devices.Link(3, meter.DevicePath());
    }

    testsupport::DeviceMapFolder devices;
    // What the meter answers, where a test asks for it; it outlives the
    // meter's thread.
    testsupport::MeterModel model;
    testsupport::FakeMeter meter;
};

// The device goes away: the port shows closed and the worker's error box
// opens. With the box still open the user opens the port again (the adapter
// is back in another socket): the open waits for the worker, the box stays
// answerable meanwhile (and nothing else of the dialog takes a click), and
// once it is answered the port opens on the new device.
TEST_F(LinkWaitsTest, ReopeningWhileTheLinksErrorBoxIsOpenWaitsForTheAnswerThenOpens)
{
    testsupport::FakeMeter replugged;
    QWidget *dialog = nullptr;
    std::atomic<bool> reopening{false};
    std::atomic<int> answeredWhileReopening{0};
    guitest::AnswerBoxes([&](const win32::MessageBoxRequest &box) -> std::optional<int> {
        if (!IsErrorBox(box))
            return IDOK;
        if (!reopening)
            return std::nullopt;
        // A click on EXIT would end the dialog.
        QTest::mouseClick(guitest::Control(dialog, IDOK), Qt::LeftButton);
        ++answeredWhileReopening;
        return IDOK;
    });
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        dialog = window;
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
        meter.Unplug();
        ASSERT_TRUE(guitest::WaitFor(ErrorBoxOnScreen));
        devices.Link(3, replugged.DevicePath());

        EXPECT_EQ(dlg.m_portOpen, 0); // the lost device shows as a closed port
        reopening = true;
        portsteps::ClickPortButton(window); // OPEN COM, with the box still open
        EXPECT_EQ(answeredWhileReopening.load(), 1);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(dlg.m_portOpen, 1);
        ASSERT_NE(dlg.m_port.m_hPort.load(), nullptr);
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_port.m_bWorkerRunning.load(); }));

        // The new link works: a request reaches the device now on COM3.
        portsteps::Click(window, IDC_BTN_CONNECT);
        EXPECT_TRUE(replugged.WaitForReceived(10));
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(answeredWhileReopening.load(), 1);
    EXPECT_EQ(ShownBoxTexts().size(), 1u); // the error box alone
}

// The program ends while the worker's error box is open: the box outlives
// the dialog and stays answerable while the link's destructor waits for
// the worker; answering it ends the program.
TEST_F(LinkWaitsTest, EndingWhileTheLinksErrorBoxIsOpenWaitsForTheAnswerThenEnds)
{
    HWND dialogWindow = nullptr;
    std::atomic<bool> answeredAfterTheDialog{false};
    guitest::AnswerBoxes([&](const win32::MessageBoxRequest &box) -> std::optional<int> {
        if (!IsErrorBox(box) || IsWindow(dialogWindow))
            return std::nullopt;
        answeredAfterTheDialog = true;
        return IDOK;
    });
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        dialogWindow = dlg.m_hWnd;
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
        meter.Unplug();
        ASSERT_TRUE(guitest::WaitFor(ErrorBoxOnScreen));
        portsteps::Click(window, IDOK); // EXIT
    });
    EXPECT_TRUE(answeredAfterTheDialog.load());
}

// While the dialog's own acknowledgement box is open, the dialog is
// disabled: an assistive technology's press of the port button does
// nothing (before, it closed the port from inside the byte handler, and a
// second press then waited for the worker blocked in that very handler).
TEST_F(LinkWaitsTest, AnAccessiblePressWhileAnAcknowledgementBoxIsOpenDoesNothing)
{
    testsupport::AnswerWith(meter, model);
    QWidget *portButton = nullptr;
    bool pressedDown = true;
    bool dialogEnabledDuringBox = true;
    int boxes = 0;
    guitest::AnswerBoxes([&](const win32::MessageBoxRequest &) -> std::optional<int> {
        if (boxes++ == 0) {
            dialogEnabledDuringBox = portButton->window()->isEnabled();
            PressAccessibly(portButton); // CLOSE COM
            pressedDown = qobject_cast<QAbstractButton *>(portButton)->isDown();
            PressAccessibly(portButton);
            return std::nullopt;
        }
        return IDOK;
    });
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        portButton = guitest::Control(window, IDC_BTN_PORT);
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
        portsteps::Click(window, IDC_BTN_CONNECT); // acknowledged with a box
        ASSERT_TRUE(guitest::WaitFor([&] { return boxes >= 2; }));
        EXPECT_FALSE(dialogEnabledDuringBox);
        EXPECT_FALSE(pressedDown);
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(dlg.m_portOpen, 1);
        EXPECT_NE(dlg.m_port.m_hPort.load(), nullptr);
        dlg.EndDialog(IDOK);
    });
}

// A stream of bytes that never lets up does not hold back the toolkit's
// posted events and timers: ending the dialog in the middle of it (through
// the timer of an animated click) closes the window while the stream still
// runs; the stream stops with the window, and the program ends.
TEST_F(LinkWaitsTest, PostedEventsRunAndTheProgramEndsWhileBytesKeepArriving)
{
    std::unique_ptr<Flood> flood;
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
        flood = std::make_unique<Flood>(meter, dlg.m_port, Bytes(1024, 0x5A), Flood::Pace::Continuous, dlg.m_hWnd);
        ASSERT_TRUE(guitest::WaitFor([&] { return flood->Bursts() > 10; }));
        bool handled = false;
        QMetaObject::invokeMethod(
            qApp, [&] { handled = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(guitest::WaitFor([&] { return handled || flood->Cut(); }, 60000));
        EXPECT_TRUE(handled);
        EXPECT_FALSE(flood->Cut());
        // EXIT as an assistive technology presses it: through the toolkit's
        // timer of an animated click.
        PressAccessibly(guitest::Control(window, IDOK));
    });
    ASSERT_TRUE(flood);
    EXPECT_FALSE(flood->Cut());
    flood->Stop();
    EXPECT_TRUE(ShownBoxTexts().empty());
}

// EXIT in the middle of a stream that never ends: the program ends while
// the meter still sends.
TEST_F(LinkWaitsTest, ExitDuringAnEndlessStreamEndsTheProgram)
{
    WorkerReads reads;
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
        ASSERT_TRUE(StartEndlessStream(meter, reads));
        portsteps::Click(window, IDOK); // EXIT
    });
    EXPECT_FALSE(meter.StreamCut());
    EXPECT_TRUE(ShownBoxTexts().empty());
}

// In the middle of a stream that never ends: DOWNLOAD DATA reaches the
// meter, and the port closes and opens again, its new link taking a command
// too, all while the meter still sends.
TEST_F(LinkWaitsTest, DuringAnEndlessStreamACommandReachesTheMeterAndThePortReopens)
{
    WorkerReads reads;
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
        ASSERT_TRUE(StartEndlessStream(meter, reads));
        const auto downloadsReach = [&](size_t count) {
            return guitest::WaitFor([&] { return RequestsFor(meter, CMD_DOWNLOAD) >= count || meter.StreamCut(); },
                                    kWellPastTheSafetyStopMs) &&
                   !meter.StreamCut();
        };
        portsteps::Click(window, IDC_BTN_DOWNLOAD);
        EXPECT_TRUE(downloadsReach(1));

        ClosePortByHand(window);
        portsteps::ClickPortButton(window); // OPEN COM
        EXPECT_FALSE(meter.StreamCut());
        EXPECT_EQ(dlg.m_portOpen, 1);
        EXPECT_NE(dlg.m_port.m_hPort.load(), nullptr);
        EXPECT_TRUE(ShownBoxTexts().empty()); // no "COM CANN'T OPEN!"
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_port.m_bWorkerRunning.load(); }));

        const size_t readsBefore = reads.Count();
        ASSERT_TRUE(guitest::WaitFor([&] { return reads.Count() >= readsBefore + 100; }));
        portsteps::Click(window, IDC_BTN_DOWNLOAD);
        EXPECT_TRUE(downloadsReach(2));
        EXPECT_EQ(RequestsFor(meter, CMD_DOWNLOAD), 2u);
        dlg.EndDialog(IDOK);
    });
}

#ifndef PM_REFERENCE_EDITION_TESTS
// The live-reading poll keeps reaching the meter in the middle of a stream
// that never ends.
TEST_F(LinkWaitsTest, ThePollKeepsReachingTheMeterDuringAnEndlessStream)
{
    testsupport::AnswerWith(meter, model);
    guitest::AnswerBoxes(IDOK);
    WorkerReads reads;
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
        portsteps::Click(window, IDC_BTN_CONNECT);
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_connected == 1; }));
        ASSERT_TRUE(StartEndlessStream(meter, reads));
        const size_t before = RequestsFor(meter, CMD_LIVE_READING);
        ASSERT_TRUE(
            guitest::WaitFor([&] { return RequestsFor(meter, CMD_LIVE_READING) >= before + 3 || meter.StreamCut(); },
                             kWellPastTheSafetyStopMs));
        EXPECT_FALSE(meter.StreamCut());
        dlg.EndDialog(IDOK);
    });
}

// The live-reading poll goes on every two seconds while bytes stream in as
// fast as the line and the program take them.
TEST_F(LinkWaitsTest, TheLiveReadingPollReachesTheMeterWhileBytesKeepArriving)
{
    testsupport::AnswerWith(meter, model);
    guitest::AnswerBoxes(IDOK);
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
        portsteps::Click(window, IDC_BTN_CONNECT);
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_connected == 1; }));
        auto polls = [&] {
            size_t count = 0;
            for (const auto &frame : meter.Requests())
                count += frame[2] == CMD_LIVE_READING;
            return count;
        };
        const size_t before = polls();
        Flood flood(meter, dlg.m_port, Bytes(64, 0x5A), Flood::Pace::UntilWorkerWaits);
        ASSERT_TRUE(guitest::WaitFor([&] { return polls() >= before + 2 || flood.Cut(); }, 60000));
        EXPECT_FALSE(flood.Cut());
        EXPECT_GE(polls(), before + 2);
        flood.Stop();
        dlg.EndDialog(IDOK);
    });
}
#endif

} // namespace
