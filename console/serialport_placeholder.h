// Stand-in for the serial link until serial/serialport.h joins this branch:
// same class name and the calls the dialog makes; it never holds a device.
#pragma once

#include "win32/message.h"

#include <atomic>

class CWnd;

#define WM_SERIAL_BYTE (WM_USER + 7)
#define WM_SERIAL_EVENT_CHAR (WM_USER + 8)
#define WM_SERIAL_WRITE_DONE (WM_USER + 9)

class CSerialPort {
public:
    CSerialPort() = default;
    virtual ~CSerialPort() = default;

    BOOL OpenPort(CWnd *, UINT, int, char, int, int, DWORD, int) { return FALSE; }
    BOOL StartWorker() { return FALSE; }
    void QueueWrite(const void *, int) {}
    void RequestClose() {}

    std::atomic<HANDLE> m_hPort{nullptr};
};
