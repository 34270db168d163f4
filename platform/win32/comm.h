// The Windows communications API over termios.
//
// CreateFileA opens "COM1".."COM9" and "\\.\COM<n>" through the device map
// (win32/devicemap.h), exclusively (flock plus TIOCEXCL, and not while
// another process that we can see has the device open; the process that
// holds a pseudo-terminal's master side as well, its bridge, does not
// count), in raw mode. Only terminals open; anything else at a port's place
// is no port.
//
// Overlapped operations complete lazily: a pending read or write progresses
// in GetOverlappedResult; a pending WaitCommEvent leaves the device's
// descriptor with the record's event, so that waiting on the event polls the
// device and the event is signalled when bytes arrive (or the device goes
// away). Reads and writes do not touch the record's event: their callers
// learn of completion from the call or from GetOverlappedResult, and the
// event keeps meaning "the comm event wait has completed".
//
// A device that hangs up (adapter pulled, pseudo-terminal master closed) is
// lost: every later call on it fails with ERROR_DEVICE_NOT_CONNECTED, and a
// pending WaitCommEvent completes with that status.
#pragma once

#include "win32/types.h"

#include <functional>
#include <string>

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define OPEN_EXISTING 3u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_FLAG_OVERLAPPED 0x40000000u

#define EV_RXCHAR 0x0001u
#define EV_RXFLAG 0x0002u
#define EV_TXEMPTY 0x0004u
#define EV_CTS 0x0008u
#define EV_DSR 0x0010u
#define EV_RLSD 0x0020u
#define EV_BREAK 0x0040u
#define EV_ERR 0x0080u
#define EV_RING 0x0100u

#define PURGE_TXABORT 0x0001u
#define PURGE_RXABORT 0x0002u
#define PURGE_TXCLEAR 0x0004u
#define PURGE_RXCLEAR 0x0008u

#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
#define MARKPARITY 3
#define SPACEPARITY 4

#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2

#define DTR_CONTROL_DISABLE 0x00
#define DTR_CONTROL_ENABLE 0x01
#define DTR_CONTROL_HANDSHAKE 0x02
#define RTS_CONTROL_DISABLE 0x00
#define RTS_CONTROL_ENABLE 0x01
#define RTS_CONTROL_HANDSHAKE 0x02
#define RTS_CONTROL_TOGGLE 0x03

#define CBR_110 110
#define CBR_300 300
#define CBR_600 600
#define CBR_1200 1200
#define CBR_2400 2400
#define CBR_4800 4800
#define CBR_9600 9600
#define CBR_19200 19200
#define CBR_38400 38400
#define CBR_57600 57600
#define CBR_115200 115200

struct DCB {
    DWORD DCBlength;
    DWORD BaudRate;
    DWORD fBinary : 1;
    DWORD fParity : 1;
    DWORD fOutxCtsFlow : 1;
    DWORD fOutxDsrFlow : 1;
    DWORD fDtrControl : 2;
    DWORD fDsrSensitivity : 1;
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;
    DWORD fInX : 1;
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    DWORD fRtsControl : 2;
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize;
    BYTE Parity;
    BYTE StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
};
typedef DCB *LPDCB;

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};
typedef COMMTIMEOUTS *LPCOMMTIMEOUTS;

struct COMSTAT {
    DWORD fCtsHold : 1;
    DWORD fDsrHold : 1;
    DWORD fRlsdHold : 1;
    DWORD fXoffHold : 1;
    DWORD fXoffSent : 1;
    DWORD fEof : 1;
    DWORD fTxim : 1;
    DWORD fReserved : 25;
    DWORD cbInQue;
    DWORD cbOutQue;
};
typedef COMSTAT *LPCOMSTAT;

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped);
BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD bytesTransferred, BOOL wait);

BOOL SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts);
BOOL SetCommMask(HANDLE file, DWORD eventMask);
BOOL GetCommMask(HANDLE file, LPDWORD eventMask);
BOOL GetCommState(HANDLE file, LPDCB dcb);
BOOL SetCommState(HANDLE file, LPDCB dcb);
// Understands the "key=value" form: baud=, parity= (n e o m s), data= (5-8),
// stop= (1 1.5 2). Members the text does not name keep their values, except
// that software and hardware output flow control are switched off.
BOOL BuildCommDCBA(LPCSTR definition, LPDCB dcb);
BOOL PurgeComm(HANDLE file, DWORD flags);
BOOL WaitCommEvent(HANDLE file, LPDWORD eventMask, LPOVERLAPPED overlapped);
BOOL ClearCommError(HANDLE file, LPDWORD errors, LPCOMSTAT status);

namespace win32 {

// Test seam: the next `times` calls of the comm function `name` (as spelled
// above, e.g. "SetCommMask") fail with `code` before doing anything.
void FailCommCall(const std::string &name, DWORD code, int times = 1);
// Test seam: called with the function's name at the start of every comm call,
// on the calling thread, before a planned failure is applied.
void SetCommCallHook(std::function<void(const std::string &name)> hook);
// Test seam: the next `times` calls of the system call `name` that the comm
// functions make on a device fail with errno `errnoValue`: "TIOCEXCL",
// "tcsetattr" and "tcflush" of CreateFileA, "TIOCMBIS" and "TIOCMBIC" (the
// modem lines) of SetCommState.
void FailCommSystemCall(const std::string &name, int errnoValue, int times = 1);
// Test seam: the scan for other processes that hold a device reads
// `folder` in place of /proc (a tree of <pid>/fd/<n> links and
// <pid>/fdinfo/<n> files, as the kernel shows them); empty for /proc.
void SetProcessFolderForTesting(const std::string &folder);
// Test seam: called, under the seam's lock (the hook must not make comm
// calls), with the name of each of those system calls and of the terminal
// queries of the queues: "poll" (the look for a hang-up), "FIONREAD" and
// "TIOCOUTQ".
void SetCommSystemCallHook(std::function<void(const std::string &name)> hook);
// Drops planned failures, the hooks and the process folder.
void ResetCommFaults();

} // namespace win32
