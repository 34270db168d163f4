#include "win32/thread.h"

#include "win32/error.h"
#include "win32/handle.h"
#include "win32/sync.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

std::atomic<int> g_runningThreads{0};

// Unwinds the thread's stack back to the start routine, which then ends the
// thread as a return from the procedure would.
struct ThreadExit {
    UINT exitCode;
    BOOL deleteThread;
};

// A thread that has told its owner it is done (the serial worker clears its
// running flag) still deletes its thread object and closes its handles
// afterwards. Windows ends such threads with the process; here they are
// detached threads that would use the handle table while the exiting
// process destroys it. So the process waits for them at exit, briefly.
void waitForThreadsAtExit()
{
    for (int waited = 0; g_runningThreads.load() > 0 && waited < 2000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void runThread(CWinThread *thread, HANDLE ended)
{
    BOOL deleteThread = TRUE;
    try {
        thread->m_pfnThreadProc(thread->m_pThreadParams);
    } catch (const ThreadExit &exit) {
        deleteThread = exit.deleteThread;
    }
    deleteThread = deleteThread && thread->m_bAutoDelete;
    // The object's handle closes with the object; keep our own until the
    // end is signalled.
    if (deleteThread)
        delete thread;
    SetEvent(ended);
    CloseHandle(ended);
    g_runningThreads.fetch_sub(1);
}

} // namespace

CWinThread::CWinThread() = default;

CWinThread::~CWinThread()
{
    if (m_hThread)
        CloseHandle(m_hThread);
}

DWORD CWinThread::SuspendThread() { return m_suspendCount.fetch_add(1); }

DWORD CWinThread::ResumeThread()
{
    DWORD count = m_suspendCount.load();
    while (count > 0 && !m_suspendCount.compare_exchange_weak(count, count - 1)) {
    }
    return count;
}

CWinThread *AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int, UINT, DWORD createFlags, LPSECURITY_ATTRIBUTES)
{
    if (proc == nullptr || (createFlags & CREATE_SUSPENDED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    static std::once_flag exitWait;
    std::call_once(exitWait, [] { std::atexit(waitForThreadsAtExit); });

    auto *thread = new CWinThread;
    thread->m_pfnThreadProc = proc;
    thread->m_pThreadParams = param;
    thread->m_hThread = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE ended = nullptr;
    if (thread->m_hThread) {
        auto object = win32::LookupHandle(thread->m_hThread);
        ended = win32::InsertHandle(object);
    }
    if (!ended) {
        delete thread;
        return nullptr;
    }
    g_runningThreads.fetch_add(1);
    try {
        std::thread(runThread, thread, ended).detach();
    } catch (const std::system_error &) {
        g_runningThreads.fetch_sub(1);
        CloseHandle(ended);
        delete thread;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return thread;
}

void AfxEndThread(UINT exitCode, BOOL deleteThread) { throw ThreadExit{exitCode, deleteThread}; }

namespace win32 {

int RunningThreadCount() { return g_runningThreads.load(); }

} // namespace win32
