/*
 * Provides shared support for serial-link tests: an owner window's notification log that can be
 * counted or turned back into received bytes, waits that serve sent messages or poll the port's
 * input queue until a condition or deadline, and a fixture that links a port number to a fake
 * meter and registers the owner window. SetUp also turns on message-box recording, and TearDown
 * clears every hook it or the tests set, then waits for worker threads to end. OpenAndStart must
 * finish before the meter sends anything, or the worker's start-up purge drops it.
 */
#include "linkharness.h"

#include <atomic>
#include <memory>
#include <thread>

namespace serialtest {

size_t OwnerWindow::Count(UINT message) const
{
    size_t count = 0;
    for (const Notification &n : log)
        count += n.message == message;
    return count;
}

// Rebuilds the received stream in log order from the low byte of each WM_SERIAL_BYTE wParam.
std::vector<uint8_t> OwnerWindow::Bytes() const
{
    std::vector<uint8_t> bytes;
    for (const Notification &n : log) {
        if (n.message == WM_SERIAL_BYTE)
            bytes.push_back(static_cast<uint8_t>(n.wParam));
    }
    return bytes;
}

bool PumpUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is checked before the deadline, so one that already holds returns true without
    // waiting.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Waiting in 5 ms slices that serve sent messages lets the worker's notifications reach
        // the owner window while the test waits.
        win32::WaitAndServeSentMessages(5);
    }
    return true;
}

bool WaitForInQueue(HANDLE port, DWORD count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        DWORD errors = 0;
        COMSTAT status{};
        // A failed ClearCommError counts as not yet, so polling goes on until the 30-second limit.
        if (ClearCommError(port, &errors, &status) && status.cbInQue >= count)
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SerialLinkTest::SetUp()
{
    map.Link(kPort, meter.DevicePath());
    window.m_hWnd = win32::RegisterWindow(&owner);
    // Lets the window layer reach a CWnd's handle.
    win32::SetWindowObjectReader([](const CWnd *w) { return w->m_hWnd; });
    win32::RecordShownMessageBoxes(true);
    win32::ClearShownMessageBoxes();
    win32::ClearDebugOutput();
}

void SerialLinkTest::TearDown()
{
    win32::ResetCommFaults();
    CSerialPort::SetWriteRequestClearedHook(nullptr);
    win32::SetMessageBoxResponder(nullptr);
    win32::RecordShownMessageBoxes(false);
    win32::UnregisterWindow(window.m_hWnd);
    window.m_hWnd = nullptr;
    // A worker still ending would otherwise outlive the test.
    EXPECT_TRUE(PumpUntil([] { return win32::RunningThreadCount() == 0; }));
}

BOOL SerialLinkTest::Open(CSerialPort &port, unsigned number)
{
    return port.OpenPort(&window, number, 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512);
}

void SerialLinkTest::OpenAndStart(CSerialPort &port, unsigned number)
{
    ASSERT_TRUE(Open(port, number));
    // Bytes sent before the worker's first event wait would fall to its
    // purge at start: wait for that wait.
    auto waiting = std::make_shared<std::atomic<bool>>(false);
    // The hook is in place only around the worker's start, then cleared so later comm calls run
    // without it.
    win32::SetCommCallHook([waiting](const std::string &name) {
        if (name == "WaitCommEvent")
            *waiting = true;
    });
    ASSERT_TRUE(port.StartWorker());
    ASSERT_TRUE(PumpUntil([&] { return waiting->load(); }));
    win32::SetCommCallHook(nullptr);
}

} // namespace serialtest
