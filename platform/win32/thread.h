// The framework's worker threads: AfxBeginThread, AfxEndThread and the
// thread object, which the framework owns and deletes when the thread ends.
// The MFC stand-in re-exports them.
#pragma once

#include "win32/types.h"

#include <atomic>

typedef UINT (*AFX_THREADPROC)(LPVOID);

#define THREAD_PRIORITY_NORMAL 0
#define CREATE_SUSPENDED 0x00000004u

class CWinThread {
public:
    CWinThread();
    virtual ~CWinThread();

    // Linux cannot stop another thread from outside, so these only keep the
    // count that Windows returns (the count before the call); the thread
    // itself runs on.
    DWORD SuspendThread();
    DWORD ResumeThread();

    HANDLE m_hThread = nullptr; // signalled when the thread has ended
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;

private:
    std::atomic<DWORD> m_suspendCount{0};
};

// Starts `proc(param)` at once on a new thread. Priority and stack size are
// accepted and ignored; CREATE_SUSPENDED is not supported (returns NULL).
// The returned object is deleted by the framework when the thread ends.
CWinThread *AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD createFlags = 0, LPSECURITY_ATTRIBUTES attributes = nullptr);

// Ends the calling thread, which AfxBeginThread must have started; nothing
// after the call runs.
[[noreturn]] void AfxEndThread(UINT exitCode, BOOL deleteThread = TRUE);

namespace win32 {
// Threads started by AfxBeginThread that have not finished yet (tests).
int RunningThreadCount();
} // namespace win32
