#include "serial/serialport.h"

#include "win32/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;

// Only the full edition writes its trace lines to the debugger output.
void Trace([[maybe_unused]] const char *format, ...)
{
#ifdef SERIALPORT_TRACE
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    OutputDebugStringA(line);
#endif
}

// A device that went away fails every call with this code. Reads and
// writes leave it to the worker's event wait, which reports it once and
// ends the worker: otherwise each byte and each frame would raise a box.
bool DeviceGone(DWORD error) { return error == ERROR_DEVICE_NOT_CONNECTED; }

std::atomic<void (*)(CSerialPort *)> g_writeRequestClearedHook{nullptr};

} // namespace

CSerialPort::CSerialPort()
    : m_nPendingWriteLength(1), m_hPort(nullptr), m_pWorker(nullptr), m_lock(), m_bWorkerRunning(FALSE),
      m_hWriteRequest(nullptr), m_hCloseRequest(nullptr), m_waitHandles(), m_overlapped(), m_timeouts(), m_portState(),
      m_pOwnerWnd(nullptr), m_nPortNumber(0), m_pWriteBuffer(nullptr), m_dwEventMask(0), m_nWriteCapacity(0)
{
}

CSerialPort::~CSerialPort()
{
    WaitForWorkerEnd();
    if (HANDLE device = m_hPort.load()) {
        CloseHandle(device);
        m_hPort = nullptr;
    }
    if (m_hCloseRequest)
        CloseHandle(m_hCloseRequest);
    if (m_overlapped.hEvent)
        CloseHandle(m_overlapped.hEvent);
    if (m_hWriteRequest)
        CloseHandle(m_hWriteRequest);
    Trace("Thread ended\n");
    delete[] m_pWriteBuffer;
}

// Sets the close request until the worker has ended. The worker may be
// sending a notification to a window of this very thread, or waiting for an
// error box that this thread shows for it: between the tests the wait serves
// the sends queued for this thread and keeps such a box answerable.
void CSerialPort::WaitForWorkerEnd()
{
    for (;;) {
        if (m_hCloseRequest)
            SetEvent(m_hCloseRequest);
        if (!m_bWorkerRunning)
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_SENDMESSAGE);
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
}

BOOL CSerialPort::OpenPort(CWnd *pPortOwner, UINT portNumber, int baudRate, char parity, int dataBits, int stopBits,
                           DWORD eventMask, int writeBufferSize)
{
    if (m_bWorkerRunning) {
        WaitForWorkerEnd();
        Trace("Thread ended\n");
    }

    const bool firstOpen = m_overlapped.hEvent == nullptr;
    for (HANDLE *event : {&m_overlapped.hEvent, &m_hWriteRequest, &m_hCloseRequest}) {
        if (*event)
            ResetEvent(*event);
        else
            *event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }

    m_waitHandles[0] = m_hCloseRequest;
    m_waitHandles[1] = m_overlapped.hEvent;
    m_waitHandles[2] = m_hWriteRequest;

    if (firstOpen)
        InitializeCriticalSection(&m_lock);

    m_pOwnerWnd = pPortOwner;

    delete[] m_pWriteBuffer;
    m_pWriteBuffer = new char[writeBufferSize];

    m_nPortNumber = portNumber;
    m_nWriteCapacity = writeBufferSize;
    m_dwEventMask = eventMask;

    char deviceName[50];
    char modeText[50];

    EnterCriticalSection(&m_lock);

    if (HANDLE device = m_hPort.load()) {
        CloseHandle(device);
        m_hPort = nullptr;
    }

    if (portNumber < 10)
        std::snprintf(deviceName, sizeof deviceName, "COM%d", static_cast<int>(portNumber));
    else
        std::snprintf(deviceName, sizeof deviceName, "\\\\.\\COM%d", static_cast<int>(portNumber));
    std::snprintf(modeText, sizeof modeText, "baud=%d parity=%c data=%d stop=%d", baudRate, parity, dataBits, stopBits);

    HANDLE device =
        CreateFileA(deviceName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        LeaveCriticalSection(&m_lock);
        return FALSE;
    }
    m_hPort = device;

    m_timeouts.ReadIntervalTimeout = 1000;
    m_timeouts.ReadTotalTimeoutMultiplier = 1000;
    m_timeouts.ReadTotalTimeoutConstant = 1000;
    m_timeouts.WriteTotalTimeoutMultiplier = 1000;
    m_timeouts.WriteTotalTimeoutConstant = 1000;

    if (!SetCommTimeouts(device, &m_timeouts)) {
        ReportApiError("SetCommTimeouts()");
    } else if (!SetCommMask(device, eventMask)) {
        ReportApiError("SetCommMask()");
    } else if (!GetCommState(device, &m_portState)) {
        ReportApiError("GetCommState()");
    } else {
        m_portState.EvtChar = 'q';
        m_portState.fRtsControl = RTS_CONTROL_ENABLE;
        if (!BuildCommDCBA(modeText, &m_portState))
            ReportApiError("BuildCommDCB()");
        else if (!SetCommState(device, &m_portState))
            ReportApiError("SetCommState()");
    }

    PurgeComm(device, kPurgeAll);

    LeaveCriticalSection(&m_lock);

    Trace("Initialisation for communicationport %d completed.\nUse Startmonitor to communicate.\n",
          static_cast<int>(portNumber));
    return TRUE;
}

BOOL CSerialPort::StartWorker()
{
    m_workerStarted = false;
    m_pWorker = AfxBeginThread(WorkerThreadProc, this, THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
    if (!m_pWorker)
        return FALSE;
    // The worker marks itself running as its first act. Until it has, the
    // waits of OpenPort and of the destructor would not wait for it, and a
    // link closed or destroyed at once would leave it running on freed
    // state: wait (blocking) for that first act here.
    m_workerStarted.wait(false);
    Trace("Thread started\n");
    return TRUE;
}

BOOL CSerialPort::SuspendWorker()
{
    Trace("Thread suspended\n");
    m_pWorker->SuspendThread();
    return TRUE;
}

BOOL CSerialPort::ResumeWorker()
{
    Trace("Thread resumed\n");
    m_pWorker->ResumeThread();
    return TRUE;
}

// The worker takes a copy of the frame before it writes, so a frame queued
// meanwhile replaces the buffer without touching the write in progress.
void CSerialPort::QueueWrite(const void *bytes, int count) { QueueFrame(bytes, static_cast<size_t>(count), count); }

// The NUL goes into the buffer but not on the line.
void CSerialPort::QueueWriteText(const char *text)
{
    const size_t length = std::strlen(text);
    QueueFrame(text, length + 1, static_cast<int>(length));
}

void CSerialPort::QueueFrame(const void *bytes, size_t copied, int written)
{
    // The request is set under the lock too: the worker must not take this
    // frame between the copy and the request, and then take it again.
    std::lock_guard lock(m_writeBufferLock);
    std::memcpy(m_pWriteBuffer, bytes, copied);
    m_nPendingWriteLength = written;
    SetEvent(m_hWriteRequest);
}

void CSerialPort::RequestClose()
{
    if (m_hCloseRequest)
        SetEvent(m_hCloseRequest);
}

DWORD CSerialPort::GetEventMask() const { return m_dwEventMask; }

DCB CSerialPort::GetPortState() const { return m_portState; }

int CSerialPort::GetWriteCapacity() const { return m_nWriteCapacity; }

void CSerialPort::ReportApiError(const char *callName)
{
    char text[200];
    const DWORD error = GetLastError();
    LPSTR systemText = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&systemText), 0, nullptr);
    // A code without a system text still tells the user which error it was.
    char unknown[40];
    std::snprintf(unknown, sizeof unknown, "Unknown error %lu.\r\n", static_cast<unsigned long>(error));
    // A text longer than the buffer is cut short rather than overrunning it.
    std::snprintf(text, sizeof text, "WARNING:  %s Failed with the following error: \n%s\nPort: %d\n", callName,
                  systemText ? systemText : unknown, static_cast<int>(m_nPortNumber));
    MessageBoxA(nullptr, text, "Application Error", MB_OK | MB_ICONERROR);
    LocalFree(systemText);
}

void CSerialPort::SetWriteRequestClearedHook(void (*hook)(CSerialPort *port)) { g_writeRequestClearedHook = hook; }

void CSerialPort::SendToOwner(UINT message, WPARAM wParam)
{
    SendMessageA(win32::WindowHandleOf(m_pOwnerWnd), message, wParam, static_cast<LPARAM>(m_nPortNumber));
}

void CSerialPort::ReleaseDevice(CSerialPort *port)
{
    if (HANDLE device = port->m_hPort.load()) {
        CloseHandle(device);
        port->m_hPort = nullptr;
    }
}

void CSerialPort::EndWorker(CSerialPort *port)
{
    ReleaseDevice(port);
    port->m_bWorkerRunning = FALSE;
    AfxEndThread(100);
}

UINT CSerialPort::WorkerThreadProc(LPVOID pParam)
{
    CSerialPort *port = static_cast<CSerialPort *>(pParam);
    DWORD eventWord = 0;
    DWORD maskWord = 0;
    DWORD errors = 0;
    COMSTAT status{};

    port->m_bWorkerRunning = TRUE;
    port->m_workerStarted = true;
    port->m_workerStarted.notify_one();

    if (port->m_hPort)
        PurgeComm(port->m_hPort, kPurgeAll);

    for (;;) {
        if (WaitCommEvent(port->m_hPort, &eventWord, &port->m_overlapped)) {
            ClearCommError(port->m_hPort, &errors, &status);
            if (status.cbInQue == 0)
                continue;
        } else {
            const DWORD error = GetLastError();
            if (DeviceGone(error)) {
                // The device went away. The link lets go of it first, and
                // the owner hears of it at once: while the one box about it
                // is up, the port already counts as closed, so that no
                // request passes the port-open guard to be lost. Then the
                // worker ends, as after a close request.
                ReleaseDevice(port);
                port->SendToOwner(WM_SERIAL_DEVICE_LOST, 0);
                SetLastError(error);
                port->ReportApiError("WaitCommEvent()");
                EndWorker(port);
            }
            if (error != ERROR_IO_PENDING && error != ERROR_INVALID_PARAMETER)
                port->ReportApiError("WaitCommEvent()");
        }

        switch (WaitForMultipleObjects(3, port->m_waitHandles, FALSE, INFINITE)) {
        case WAIT_OBJECT_0:
            EndWorker(port);
        case WAIT_OBJECT_0 + 1:
            GetCommMask(port->m_hPort, &maskWord);
            if (maskWord & EV_RXCHAR)
                DrainReceivedBytes(port);
            if (maskWord & EV_CTS)
                port->SendToOwner(WM_SERIAL_CTS, 0);
            if (maskWord & EV_BREAK)
                port->SendToOwner(WM_SERIAL_BREAK, 0);
            if (maskWord & EV_ERR)
                port->SendToOwner(WM_SERIAL_LINE_ERROR, 0);
            if (maskWord & EV_RING)
                port->SendToOwner(WM_SERIAL_RING, 0);
            if (maskWord & EV_RXFLAG)
                port->SendToOwner(WM_SERIAL_EVENT_CHAR, 0);
            break;
        case WAIT_OBJECT_0 + 2:
            FlushPendingWrite(port);
            break;
        default:
            break;
        }
    }
}

// A meter that sends faster than the worker reads (a native USB port knows
// no line speed) keeps the queue from ever reading empty, and the worker
// from ever reaching its wait: a close would never be served and a frame
// never written. So between two bytes the worker serves a close request or
// a queued frame that is already signalled, in the order of that wait. The
// look has a zero time-out: it costs a byte nothing when nothing is asked.
void CSerialPort::ServeSignalledRequests(CSerialPort *port)
{
    const HANDLE requests[] = {port->m_hCloseRequest, port->m_hWriteRequest};
    switch (WaitForMultipleObjects(2, requests, FALSE, 0)) {
    case WAIT_OBJECT_0:
        EndWorker(port);
    case WAIT_OBJECT_0 + 1:
        FlushPendingWrite(port);
        break;
    default:
        break;
    }
}

void CSerialPort::DrainReceivedBytes(CSerialPort *port)
{
    DWORD errors = 0;
    COMSTAT status{};
    BYTE byte = 0;
    DWORD count = 0;

    bool afterByte = false;
    for (;;) {
        EnterCriticalSection(&port->m_lock);
        const BOOL queried = ClearCommError(port->m_hPort, &errors, &status);
        LeaveCriticalSection(&port->m_lock);
        // A failed query leaves the count of an earlier one: trusting it
        // would read on for ever from a device that is gone.
        if (!queried || status.cbInQue == 0)
            return;
        if (afterByte)
            ServeSignalledRequests(port);

        bool haveByte = false;
        EnterCriticalSection(&port->m_lock);
        if (ReadFile(port->m_hPort, &byte, 1, &count, &port->m_overlapped)) {
            haveByte = true;
        } else {
            const DWORD error = GetLastError();
            if (error == ERROR_IO_PENDING) {
                if (GetOverlappedResult(port->m_hPort, &port->m_overlapped, &count, TRUE))
                    haveByte = true;
                else if (!DeviceGone(GetLastError()))
                    port->ReportApiError("GetOverlappedResults() in ReadFile()");
            } else if (!DeviceGone(error)) {
                port->ReportApiError("ReadFile()");
            }
        }
        LeaveCriticalSection(&port->m_lock);

        // A read that ended by its time-out without a byte delivers nothing.
        afterByte = haveByte && count == 1;
        if (afterByte)
            port->SendToOwner(WM_SERIAL_BYTE, byte);
    }
}

void CSerialPort::FlushPendingWrite(CSerialPort *port)
{
    DWORD written = 0;

    // The request is cleared and the frame taken in one step under the lock
    // that QueueWrite holds while it fills the buffer and sets the request:
    // a frame queued in between would be written now and, its request still
    // set, a second time.
    std::vector<char> frame;
    size_t textLength = 0;
    {
        std::lock_guard lock(port->m_writeBufferLock);
        ResetEvent(port->m_hWriteRequest);
        frame.assign(port->m_pWriteBuffer, port->m_pWriteBuffer + port->m_nPendingWriteLength);
        textLength = strnlen(port->m_pWriteBuffer, static_cast<size_t>(port->m_nWriteCapacity));
    }
    if (auto hook = g_writeRequestClearedHook.load())
        hook(port);
    const DWORD length = static_cast<DWORD>(frame.size());

    EnterCriticalSection(&port->m_lock);
    port->m_overlapped.Offset = 0;
    port->m_overlapped.OffsetHigh = 0;
    // Only the transmit side: received bytes not yet read belong to replies
    // (a download still streaming in) and must still be delivered.
    PurgeComm(port->m_hPort, PURGE_TXABORT | PURGE_TXCLEAR);
    if (!WriteFile(port->m_hPort, frame.data(), length, &written, &port->m_overlapped)) {
        const DWORD error = GetLastError();
        if (error == ERROR_IO_PENDING) {
            written = 0;
            GetOverlappedResult(port->m_hPort, &port->m_overlapped, &written, TRUE);
        } else if (!DeviceGone(error)) {
            port->ReportApiError("WriteFile()");
        }
    }
    LeaveCriticalSection(&port->m_lock);

    if (written != length) {
        Trace("WARNING: WriteFile() error.. Bytes Sent: %d; Message Length: %d\n", static_cast<int>(written),
              static_cast<int>(textLength));
    }

    port->SendToOwner(WM_SERIAL_WRITE_DONE, 0);
}
