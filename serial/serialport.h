// The serial link to one COM port: opens and configures the port, runs the
// worker thread that reads every received byte and hands it to the owner
// window as a synchronous message, and writes one queued frame at a time.
#pragma once

#include "win32/comm.h"
#include "win32/message.h"
#include "win32/sync.h"
#include "win32/thread.h"

#include <atomic>
#include <mutex>

class CWnd;

// Notifications sent to the owner window; lParam is the port number.
#define WM_SERIAL_BREAK (WM_USER + 1)
#define WM_SERIAL_CTS (WM_USER + 2)
#define WM_SERIAL_LINE_ERROR (WM_USER + 4)
#define WM_SERIAL_RING (WM_USER + 5)
#define WM_SERIAL_BYTE (WM_USER + 7)
#define WM_SERIAL_EVENT_CHAR (WM_USER + 8)
#define WM_SERIAL_WRITE_DONE (WM_USER + 9)
// Sent once when the device has gone away (an adapter pulled out): the link
// has closed it and m_hPort is null; the worker ends after its box about it.
#define WM_SERIAL_DEVICE_LOST (WM_USER + 10)

class CSerialPort {
public:
    CSerialPort();
    virtual ~CSerialPort();

    BOOL OpenPort(CWnd *pPortOwner, UINT portNumber, int baudRate, char parity, int dataBits, int stopBits,
                  DWORD eventMask, int writeBufferSize);
    BOOL StartWorker();
    BOOL SuspendWorker();
    BOOL ResumeWorker();
    void RequestClose();

    void QueueWrite(const void *bytes, int count);
    void QueueWriteText(const char *text);

    DWORD GetEventMask() const;
    DCB GetPortState() const;
    int GetWriteCapacity() const;

    void ReportApiError(const char *callName);

    // Test seam: called on the worker each time it has cleared the write
    // request, before it writes the frame; nullptr for none.
    static void SetWriteRequestClearedHook(void (*hook)(CSerialPort *port));

    static UINT WorkerThreadProc(LPVOID pParam);
    static void DrainReceivedBytes(CSerialPort *port);
    static void FlushPendingWrite(CSerialPort *port);

    // The worker clears m_hPort and m_bWorkerRunning while the owner's thread
    // tests them, hence atomics.
    int m_nPendingWriteLength;
    std::atomic<HANDLE> m_hPort;
    CWinThread *m_pWorker;
    CRITICAL_SECTION m_lock;
    std::atomic<BOOL> m_bWorkerRunning;
    HANDLE m_hWriteRequest;
    HANDLE m_hCloseRequest;
    HANDLE m_waitHandles[3];
    OVERLAPPED m_overlapped;
    COMMTIMEOUTS m_timeouts;
    DCB m_portState;
    CWnd *m_pOwnerWnd;
    UINT m_nPortNumber;
    char *m_pWriteBuffer;
    DWORD m_dwEventMask;
    int m_nWriteCapacity;

private:
    void WaitForWorkerEnd();
    // Copies `copied` bytes into the write buffer; the worker writes `written`.
    void QueueFrame(const void *bytes, size_t copied, int written);
    void SendToOwner(UINT message, WPARAM wParam);
    // Closes the device, if the link holds one, and clears m_hPort.
    static void ReleaseDevice(CSerialPort *port);
    [[noreturn]] static void EndWorker(CSerialPort *port);
    // Ends the worker on a close request, or writes a queued frame, when
    // either is signalled already; returns at once otherwise.
    static void ServeSignalledRequests(CSerialPort *port);

    // Guards the write buffer's contents, m_nPendingWriteLength and the
    // write request between QueueWrite and the worker's taking of the frame.
    // It is never held across a device call or a box, so queueing never
    // waits on the line.
    std::mutex m_writeBufferLock;

    // Set by the worker right after it has marked itself running, and never
    // cleared by it: StartWorker waits for it (m_bWorkerRunning alone could
    // already be back to FALSE by then).
    std::atomic<bool> m_workerStarted{false};
};
