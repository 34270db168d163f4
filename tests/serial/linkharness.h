// The user-interface side of the serial link's tests: the test's main thread
// owns a window that records every notification, and serves the worker's
// sends while it waits.
#pragma once

#include "devicemapfolder.h"
#include "fakemeter.h"

#include "serial/serialport.h"
#include "win32/error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

// The framework's window class, reduced to what the link reads of it.
class CWnd {
public:
    HWND m_hWnd = nullptr;
};

namespace serialtest {

struct Notification {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Notification &) const = default;
};

class OwnerWindow : public win32::WindowProcedure {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        log.push_back({msg, wParam, lParam});
        if (onMessage)
            onMessage(log.back());
        return 0;
    }

    std::vector<Notification> log; // touched on the owner's thread only
    std::function<void(const Notification &)> onMessage;

    size_t Count(UINT message) const;
    std::vector<uint8_t> Bytes() const;
};

// Serves sends until `done` holds or `limit` passes. The limit is generous:
// a loaded machine is slow, and a wait that is met returns at once.
bool PumpUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(30));

// The number of bytes waiting in the port's input queue reaches `count`.
bool WaitForInQueue(HANDLE port, DWORD count);

constexpr unsigned kPort = 5;
const std::vector<uint8_t> kDownload = {0xAA, 0xCC, 0x03, 0, 0, 0, 0, 0, 0, 0xBB};

class SerialLinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    BOOL Open(CSerialPort &port, unsigned number = kPort);
    // Opens and starts the worker, and waits until it runs.
    void OpenAndStart(CSerialPort &port, unsigned number = kPort);

    testsupport::DeviceMapFolder map;
    testsupport::FakeMeter meter;
    OwnerWindow owner;
    CWnd window;
};

} // namespace serialtest
