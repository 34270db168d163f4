#include "linkharness.h"

#include "win32/comm.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <numeric>
#include <optional>
#include <thread>

using namespace serialtest;
using testsupport::Bytes;

namespace {

const Bytes kRecord = {0xAA, 0xEE, 0x03, 0x00, 0x01, 0x02, 0x00, 0x00, 0x80, 0x3F,
                       0x18, 0x05, 0x11, 0x0A, 0x1E, 0x01, 0x00, 0x00, 0xBB};

TEST_F(SerialLinkTest, ARecordWaitingAtWakeUpGivesOneByteMessageEachThenOneEventChar)
{
    CSerialPort port;
    OpenAndStart(port);
    // Holding the link's lock keeps the worker from reading until the whole
    // record waits in the queue.
    EnterCriticalSection(&port.m_lock);
    meter.Send(kRecord);
    const bool arrived = WaitForInQueue(port.m_hPort, 19);
    LeaveCriticalSection(&port.m_lock);
    ASSERT_TRUE(arrived);
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_SERIAL_EVENT_CHAR) == 1; }));

    std::vector<Notification> expected;
    for (uint8_t byte : kRecord)
        expected.push_back({WM_SERIAL_BYTE, byte, kPort});
    expected.push_back({WM_SERIAL_EVENT_CHAR, 0, kPort});
    EXPECT_EQ(owner.log, expected);
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
}

// The frame goes out between two bytes, as soon as the box is answered:
// bytes still waiting do not hold it up (a meter may never stop sending),
// and are delivered after it, all of them, in order.
TEST_F(SerialLinkTest, AFrameQueuedDuringAHandlersBoxIsWrittenAfterTheBoxBeforeTheWaitingBytes)
{
    CSerialPort port;
    OpenAndStart(port);
    bool boxShown = false;
    owner.onMessage = [&](const Notification &n) {
        if (n.message == WM_SERIAL_BYTE && !boxShown) {
            boxShown = true;
            MessageBoxA(window.m_hWnd, "Download complete", "VXL", MB_OK);
        }
    };
    bool queued = false;
    win32::SetMessageBoxResponder([&](const win32::MessageBoxRequest &) -> std::optional<int> {
        if (!queued) {
            queued = true;
            meter.Send({0x11, 0x22, 0x33});
        }
        // While the box is open the worker reads nothing and writes nothing.
        if (!WaitForInQueue(port.m_hPort, 3) || !meter.Received().empty())
            return std::nullopt;
        port.QueueWrite(kDownload.data(), 10);
        return IDOK;
    });
    meter.Send({0x01});
    ASSERT_TRUE(PumpUntil([&] { return meter.Received().size() >= 10; }));
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_SERIAL_EVENT_CHAR) == 1; }));

    EXPECT_EQ(meter.Received(), kDownload);
    const std::vector<Notification> expected = {
        {WM_SERIAL_BYTE, 0x01, kPort}, {WM_SERIAL_WRITE_DONE, 0, kPort}, {WM_SERIAL_BYTE, 0x11, kPort},
        {WM_SERIAL_BYTE, 0x22, kPort}, {WM_SERIAL_BYTE, 0x33, kPort},    {WM_SERIAL_EVENT_CHAR, 0, kPort},
    };
    EXPECT_EQ(owner.log, expected);
}

TEST_F(SerialLinkTest, TwoFramesQueuedBeforeTheWorkerTakesTheFirstGiveOneWriteOfTheSecond)
{
    CSerialPort port;
    OpenAndStart(port);
    const Bytes first = {0xAA, 0xCC, 0x01, 0, 0, 0, 0, 0, 0, 0xBB};
    const Bytes second = {0xAA, 0xCC, 0x02, 0, 0, 0, 0, 0, 0, 0xBB};
    const Bytes third = {0xAA, 0xCC, 0x0A, 0, 0, 0, 0, 0, 0, 0xBB};
    owner.onMessage = [&](const Notification &n) {
        if (n.message == WM_SERIAL_BYTE) {
            port.QueueWrite(first.data(), 10);
            port.QueueWrite(second.data(), 10);
        }
    };
    meter.Send({0x55});
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_SERIAL_WRITE_DONE) == 1; }));
    owner.onMessage = nullptr;
    // A later frame shows what the line carried before it.
    port.QueueWrite(third.data(), 10);
    ASSERT_TRUE(PumpUntil([&] { return meter.Received().size() >= 20; })) << meter.Received().size();
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_SERIAL_WRITE_DONE) == 2; }));
    Bytes expected = second;
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(meter.Received(), expected);
}

TEST_F(SerialLinkTest, AFrameQueuedJustAsTheWorkerTakesTheLastOneIsWrittenOnce)
{
    static const Bytes kDeleteThree = {0xAA, 0xCC, 0x09, 0x00, 0x03, 0, 0, 0, 0, 0xBB};
    static const Bytes kClock = {0xAA, 0xCC, 0x0A, 0, 0, 0, 0, 0, 0, 0xBB};
    static std::atomic<bool> armed;
    armed = true;
    CSerialPort port;
    OpenAndStart(port);
    // The second frame arrives right after the worker has cleared the request
    // for the first.
    CSerialPort::SetWriteRequestClearedHook([](CSerialPort *link) {
        if (armed.exchange(false))
            link->QueueWrite(kDeleteThree.data(), 10);
    });
    port.QueueWrite(kDownload.data(), 10);
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_SERIAL_WRITE_DONE) == 2; }));
    // A later frame shows what the line carried before it.
    port.QueueWrite(kClock.data(), 10);
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_SERIAL_WRITE_DONE) == 3; }));
    ASSERT_TRUE(meter.WaitForReceived(30));
    Bytes expected = kDownload;
    expected.insert(expected.end(), kDeleteThree.begin(), kDeleteThree.end());
    expected.insert(expected.end(), kClock.begin(), kClock.end());
    EXPECT_EQ(meter.Received(), expected);
}

TEST_F(SerialLinkTest, CloseWithPortEventAndWriteSignalledTogetherEndsTheWorkerWithoutWriting)
{
    CSerialPort port;
    OpenAndStart(port);
    owner.onMessage = [&](const Notification &n) {
        if (n.message == WM_SERIAL_EVENT_CHAR && owner.Count(WM_SERIAL_EVENT_CHAR) == 1) {
            // The worker waits for this handler: a byte arrives, a frame is
            // queued and the close is asked for, all before it looks again.
            meter.Send({0x77});
            EXPECT_TRUE(WaitForInQueue(port.m_hPort, 1));
            port.QueueWrite(kDownload.data(), 10);
            port.RequestClose();
        }
    };
    meter.Send({0x66});
    ASSERT_TRUE(PumpUntil([&] { return port.m_bWorkerRunning.load() == FALSE; }));
    EXPECT_EQ(port.m_hPort.load(), nullptr);
    EXPECT_EQ(owner.Bytes(), Bytes{0x66});
    EXPECT_EQ(owner.Count(WM_SERIAL_WRITE_DONE), 0u);

    // Open again and write: the line shows that nothing went out before.
    owner.onMessage = nullptr;
    OpenAndStart(port);
    const Bytes probe = {0xAA, 0xCC, 0x01, 0, 0, 0, 0, 0, 0, 0xBB};
    port.QueueWrite(probe.data(), 10);
    ASSERT_TRUE(PumpUntil([&] { return meter.Received().size() >= 10; }));
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_SERIAL_WRITE_DONE) == 1; }));
    EXPECT_EQ(meter.Received(), probe);
}

TEST_F(SerialLinkTest, PortsBelowTenAndFromTenOpenUnderTheirNamesAndPortZeroFails)
{
    for (unsigned number : {9u, 10u, 99u}) {
        map.Link(number, meter.DevicePath());
        CSerialPort port;
        EXPECT_TRUE(Open(port, number)) << number;
        EXPECT_NE(port.m_hPort.load(), nullptr);
        map.Unlink(number);
    }
    CSerialPort port;
    EXPECT_FALSE(Open(port, 0));
    EXPECT_EQ(port.m_hPort.load(), nullptr);
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
}

TEST_F(SerialLinkTest, OpeningAgainWithoutAWorkerClosesTheFirstDeviceAndDropsAQueuedFrame)
{
    CSerialPort port;
    ASSERT_TRUE(Open(port));
    const HANDLE first = port.m_hPort;
    port.QueueWrite(kDownload.data(), 10);
    // The port is opened exclusively: the second open works only because the
    // first device was closed before it.
    ASSERT_TRUE(Open(port));
    EXPECT_NE(port.m_hPort.load(), first);
    EXPECT_FALSE(CloseHandle(first));
    EXPECT_EQ(WaitForSingleObject(port.m_hWriteRequest, 0), WAIT_TIMEOUT);
}

TEST_F(SerialLinkTest, APortAnotherProgramHoldsFailsWithoutABoxAndTheNextFreePortWorks)
{
    const int other = ::open(meter.DevicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    testsupport::FakeMeter freeMeter;
    map.Link(6, freeMeter.DevicePath());

    CSerialPort port;
    EXPECT_FALSE(Open(port, kPort));
    EXPECT_EQ(port.m_hPort.load(), nullptr);
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());

    OpenAndStart(port, 6);
    freeMeter.Send({0x42});
    port.QueueWrite(kDownload.data(), 10);
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_SERIAL_BYTE) == 1 && owner.Count(WM_SERIAL_WRITE_DONE) == 1; }));
    EXPECT_EQ(owner.Bytes(), Bytes{0x42});
    EXPECT_EQ(owner.log.front().lParam, 6);
    ASSERT_TRUE(PumpUntil([&] { return freeMeter.Received().size() >= 10; }));
    ::close(other);
}

TEST_F(SerialLinkTest, AFailingSetCommMaskGivesOneBoxAndTheOpenStillSucceeds)
{
    std::vector<std::string> calls;
    win32::SetCommCallHook([&](const std::string &name) { calls.push_back(name); });
    win32::FailCommCall("SetCommMask", ERROR_GEN_FAILURE);
    CSerialPort port;
    EXPECT_TRUE(Open(port));
    EXPECT_NE(port.m_hPort.load(), nullptr);

    const auto boxes = win32::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "WARNING:  SetCommMask() Failed with the following error: \n"
                             "A device attached to the system is not functioning.\r\n\nPort: 5\n");
    EXPECT_EQ(boxes[0].caption, "Application Error");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(boxes[0].owner, nullptr);
    // The later steps of the chain are skipped; the queues are still purged.
    const std::vector<std::string> expected = {"CreateFileA", "SetCommTimeouts", "SetCommMask", "PurgeComm"};
    EXPECT_EQ(calls, expected);
}

TEST_F(SerialLinkTest, OpeningWhileTheWorkerDeliversEndsItFirstAndReusesTheEvents)
{
    CSerialPort port;
    OpenAndStart(port);
    const HANDLE events[3] = {port.m_hCloseRequest, port.m_overlapped.hEvent, port.m_hWriteRequest};
    // Bytes keep arriving: the worker is sending to this very thread when
    // the open begins, and the open must serve it to get the worker to end.
    meter.Send(Bytes(2000, 0x5A));
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_SERIAL_BYTE) >= 10; }));
    port.RequestClose();
    ASSERT_TRUE(Open(port));
    EXPECT_EQ(port.m_bWorkerRunning.load(), FALSE);
    EXPECT_EQ(port.m_hCloseRequest, events[0]);
    EXPECT_EQ(port.m_overlapped.hEvent, events[1]);
    EXPECT_EQ(port.m_hWriteRequest, events[2]);
    for (HANDLE event : events)
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_NE(port.m_hPort.load(), nullptr);
    EXPECT_EQ(win32::DebugOutput().back(),
              "Initialisation for communicationport 5 completed.\nUse Startmonitor to communicate.\n");

    // The new worker delivers from the start of what arrives now.
    ASSERT_TRUE(meter.AllSent() || PumpUntil([&] { return meter.AllSent(); }));
    OpenAndStart(port);
    owner.log.clear();
    meter.Send({0x01, 0x02});
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_SERIAL_BYTE) == 2; }));
    EXPECT_EQ(owner.Bytes(), (Bytes{0x01, 0x02}));
}

TEST_F(SerialLinkTest, DestroyingANeverOpenedLinkWaitsForNothingAndClosesNothing)
{
    const size_t handles = win32::OpenHandleCount();
    {
        CSerialPort port;
        port.RequestClose();
        EXPECT_EQ(port.m_hPort.load(), nullptr);
    }
    EXPECT_EQ(win32::OpenHandleCount(), handles);
    EXPECT_EQ(win32::DebugOutput(), std::vector<std::string>{"Thread ended\n"});
}

TEST_F(SerialLinkTest, ALinkEndedRightAfterItsWorkerStartedWaitsForTheWorker)
{
    // A worker that has not run its first act yet must not outlive the link,
    // nor find its device closed under it.
    const size_t handles = win32::OpenHandleCount();
    for (int round = 0; round < 200; ++round) {
        CSerialPort port;
        ASSERT_TRUE(port.OpenPort(&window, kPort, 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512));
        ASSERT_TRUE(port.StartWorker());
        EXPECT_TRUE(port.m_bWorkerRunning);
    }
    // A worker that has told its link it is done still closes its thread's
    // handles afterwards.
    ASSERT_TRUE(PumpUntil([] { return win32::RunningThreadCount() == 0; }));
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
    EXPECT_EQ(win32::OpenHandleCount(), handles);
}

TEST_F(SerialLinkTest, ThePullingOfTheDeviceMidStreamGivesOneBoxAndEndsTheWorker)
{
    testsupport::FakeMeter next; // outlives the link that opens it
    CSerialPort port;
    // Whether, when the owner heard of the loss, the device was let go and
    // the box not yet shown.
    std::optional<bool> releasedBeforeTheBox;
    owner.onMessage = [&](const Notification &n) {
        if (n.message == WM_SERIAL_DEVICE_LOST)
            releasedBeforeTheBox = port.m_hPort.load() == nullptr && win32::ShownMessageBoxes().empty();
    };
    OpenAndStart(port);
    meter.SendPaced(Bytes(200, 0x33), std::chrono::milliseconds(1));
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_SERIAL_BYTE) >= 5; }));
    meter.Unplug();
    ASSERT_TRUE(PumpUntil([&] { return port.m_bWorkerRunning.load() == FALSE; }));
    // The worker thread is gone: nothing spins on the dead device.
    ASSERT_TRUE(PumpUntil([] { return win32::RunningThreadCount() == 0; }));
    EXPECT_EQ(port.m_hPort.load(), nullptr);
    // The owner is told once, before the box, with the device already let go.
    ASSERT_EQ(owner.Count(WM_SERIAL_DEVICE_LOST), 1u);
    EXPECT_EQ(owner.log.back(), (Notification{WM_SERIAL_DEVICE_LOST, 0, 5}));
    EXPECT_EQ(releasedBeforeTheBox, std::optional<bool>(true));
    owner.onMessage = nullptr; // later notifications need no look
    const auto boxes = win32::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "WARNING:  WaitCommEvent() Failed with the following error: \n"
                             "The device is not connected.\r\n\nPort: 5\n");
    EXPECT_EQ(boxes[0].caption, "Application Error");
    // A frame queued now goes nowhere, and the link can open another port.
    port.QueueWrite(kDownload.data(), 10);
    map.Link(6, next.DevicePath());
    OpenAndStart(port, 6);
    port.QueueWrite(kDownload.data(), 10);
    ASSERT_TRUE(PumpUntil([&] { return next.Received().size() >= 10; }));
    EXPECT_EQ(next.Received(), kDownload);
    EXPECT_EQ(win32::ShownMessageBoxes().size(), 1u);
}

TEST_F(SerialLinkTest, BytesArrivingWhileAFrameIsWrittenAreStillDelivered)
{
    CSerialPort port;
    OpenAndStart(port);
    // The reply starts to arrive just as the worker purges before writing.
    auto armed = std::make_shared<std::atomic<bool>>(true);
    win32::SetCommCallHook([&, armed](const std::string &name) {
        if (name == "PurgeComm" && armed->exchange(false)) {
            meter.Send({0xAA, 0xEE, 0x03});
            EXPECT_TRUE(WaitForInQueue(port.m_hPort, 3));
        }
    });
    port.QueueWrite(kDownload.data(), 10);
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_SERIAL_BYTE) == 3; }));
    EXPECT_EQ(owner.Bytes(), (Bytes{0xAA, 0xEE, 0x03}));
    EXPECT_EQ(owner.log.front().message, static_cast<UINT>(WM_SERIAL_WRITE_DONE));
    ASSERT_TRUE(PumpUntil([&] { return meter.Received().size() >= 10; }));
    EXPECT_EQ(meter.Received(), kDownload);
}

// A meter that sends without end and faster than the worker reads: the
// input queue never reads empty. A frame queued and then a close request
// are served between two bytes; every byte read is delivered, in order.
TEST_F(SerialLinkTest, DuringAnEndlessStreamAFrameIsWrittenAndACloseServedBetweenTwoBytes)
{
    CSerialPort port;
    OpenAndStart(port);
    // The bytes count up, so that one lost or delivered twice shows. The
    // safety stop keeps a worker that waits for the stream to end from
    // hanging the test.
    Bytes counting(256);
    std::iota(counting.begin(), counting.end(), 0);
    meter.StartStreaming(counting, std::chrono::milliseconds(0), std::chrono::seconds(60));
    const auto pumpWhileStreaming = [&](const std::function<bool()> &done) {
        return PumpUntil([&] { return done() || meter.StreamCut(); }, std::chrono::seconds(150)) && !meter.StreamCut();
    };
    ASSERT_TRUE(pumpWhileStreaming([&] { return owner.Count(WM_SERIAL_BYTE) >= 100; }));

    port.QueueWrite(kDownload.data(), 10);
    EXPECT_TRUE(pumpWhileStreaming([&] { return owner.Count(WM_SERIAL_WRITE_DONE) == 1; }));
    const size_t bytesBeforeTheWrite = owner.Count(WM_SERIAL_BYTE);
    ASSERT_TRUE(pumpWhileStreaming([&] { return owner.Count(WM_SERIAL_BYTE) >= bytesBeforeTheWrite + 100; }));

    port.RequestClose();
    EXPECT_TRUE(pumpWhileStreaming([&] { return port.m_bWorkerRunning.load() == FALSE; }));
    EXPECT_EQ(port.m_hPort.load(), nullptr);

    ASSERT_TRUE(meter.WaitForReceived(10));
    EXPECT_EQ(meter.Received(), kDownload);
    const Bytes bytes = owner.Bytes();
    for (size_t i = 1; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], static_cast<uint8_t>(bytes[i - 1] + 1)) << "at byte " << i;
    EXPECT_EQ(owner.Count(WM_SERIAL_WRITE_DONE), 1u);
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
}

TEST_F(SerialLinkTest, TheFullEditionTracesOpenStartAndEnd)
{
    {
        CSerialPort port;
        OpenAndStart(port);
        port.RequestClose();
        ASSERT_TRUE(PumpUntil([&] { return port.m_bWorkerRunning.load() == FALSE; }));
    }
    const std::vector<std::string> expected = {
        "Initialisation for communicationport 5 completed.\nUse Startmonitor to communicate.\n",
        "Thread started\n",
        "Thread ended\n",
    };
    EXPECT_EQ(win32::DebugOutput(), expected);
}

} // namespace

namespace {

TEST_F(SerialLinkTest, AFailedReadShowsItsBoxOnTheWorkerAndTheLinkStillTakesFrames)
{
    CSerialPort port;
    OpenAndStart(port);
    win32::FailCommCall("ReadFile", ERROR_GEN_FAILURE);
    std::atomic<bool> queued{false};
    // The box is answered on the worker's thread only after the owner's
    // thread has queued a frame: queueing must not wait for the worker.
    win32::SetMessageBoxResponder([&](const win32::MessageBoxRequest &) -> std::optional<int> {
        if (!queued.load())
            return std::nullopt;
        return IDOK;
    });
    meter.Send({0x42});
    ASSERT_TRUE(PumpUntil([] { return !win32::ShownMessageBoxes().empty(); }));
    port.QueueWrite(kDownload.data(), 10);
    queued = true;
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_SERIAL_WRITE_DONE) == 1; }));

    const auto boxes = win32::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].thread, std::this_thread::get_id());
    EXPECT_EQ(boxes[0].text, "WARNING:  ReadFile() Failed with the following error: \n"
                             "A device attached to the system is not functioning.\r\n\nPort: 5\n");
    // The byte whose read failed is read again, once.
    EXPECT_EQ(owner.Bytes(), Bytes{0x42});
    ASSERT_TRUE(PumpUntil([&] { return meter.Received().size() >= 10; }));
    EXPECT_EQ(meter.Received(), kDownload);
}

TEST_F(SerialLinkTest, AFailedWriteShowsItsBoxThenReportsTheWriteDoneAndTraces)
{
    CSerialPort port;
    OpenAndStart(port);
    win32::FailCommCall("WriteFile", ERROR_GEN_FAILURE);
    std::vector<std::string> seenWhenDone;
    owner.onMessage = [&](const Notification &n) {
        if (n.message == WM_SERIAL_WRITE_DONE) {
            for (const auto &box : win32::ShownMessageBoxes())
                seenWhenDone.push_back(box.text);
        }
    };
    win32::ClearDebugOutput();
    port.QueueWrite(kDownload.data(), 10);
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_SERIAL_WRITE_DONE) == 1; }));
    ASSERT_EQ(seenWhenDone.size(), 1u);
    EXPECT_EQ(seenWhenDone[0], "WARNING:  WriteFile() Failed with the following error: \n"
                               "A device attached to the system is not functioning.\r\n\nPort: 5\n");
    // The message length counts the buffer up to its first zero byte.
    EXPECT_EQ(win32::DebugOutput(),
              std::vector<std::string>{"WARNING: WriteFile() error.. Bytes Sent: 0; Message Length: 3\n"});

    // The failed frame is not written again; the next one goes out.
    const Bytes next = {0xAA, 0xCC, 0x01, 0, 0, 0, 0, 0, 0, 0xBB};
    port.QueueWrite(next.data(), 10);
    ASSERT_TRUE(PumpUntil([&] { return meter.Received().size() >= 10; }));
    EXPECT_EQ(meter.Received(), next);
    // The write-done of that frame may still come while the link ends, after
    // the list the hook fills has gone.
    owner.onMessage = nullptr;
}

} // namespace
