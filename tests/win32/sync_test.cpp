/*
 * Tests check a Win32-style layer of events, handles, critical sections and worker threads against
 * the results the tests expect. The event tests cover wait-any ordering, manual and auto reset,
 * wakeups from another thread and timeouts. The handle tests read win32::OpenHandleCount to see
 * that a close takes effect and that a stale handle then fails. The thread tests first call
 * waitForNoThreads, because a thread that deletes itself frees its object and handle only after it
 * ends, and handle counts taken earlier would not match.
 */
#include "win32/error.h"
#include "win32/sync.h"
#include "win32/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <thread>

namespace {

// Three manual-reset events, created unsignalled and closed on destruction, so each test leaves
// the handle count as it found it.
struct Events {
    HANDLE h[3];
    Events()
    {
        for (HANDLE &event : h)
            event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    ~Events()
    {
        for (HANDLE event : h)
            CloseHandle(event);
    }
};

TEST(Events, WaitAnyServesTheLowestSignalledIndexAndManualResetStaysSet)
{
    Events e;
    EXPECT_EQ(WaitForMultipleObjects(3, e.h, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(e.h[2]);
    SetEvent(e.h[1]);
    // Index 1 wins over index 2 because it is the lowest signalled one, and the repeated result
    // shows that a manual-reset event stays set after a wait.
    EXPECT_EQ(WaitForMultipleObjects(3, e.h, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, e.h, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
    SetEvent(e.h[0]);
    EXPECT_EQ(WaitForMultipleObjects(3, e.h, FALSE, 0), WAIT_OBJECT_0);
    ResetEvent(e.h[0]);
    ResetEvent(e.h[1]);
    EXPECT_EQ(WaitForSingleObject(e.h[1], 0), WAIT_TIMEOUT);
    // Events 0 and 1 are now reset, so only event 2 is still signalled and the wait reports index
    // 2.
    EXPECT_EQ(WaitForMultipleObjects(3, e.h, FALSE, 0), WAIT_OBJECT_0 + 2);
}

TEST(Events, AutoResetIsTakenByOneWait)
{
    // The arguments FALSE and TRUE make this event auto-reset and initially signalled, so the
    // first zero-timeout wait takes the only signal.
    HANDLE event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Events, AnInfiniteWaitWakesWhenAnotherThreadSets)
{
    Events e;
    std::thread setter([&] {
        // The delay lets the main thread usually be blocked in its INFINITE wait before the event
        // is set, so a real wakeup is tested.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SetEvent(e.h[2]);
    });
    EXPECT_EQ(WaitForMultipleObjects(3, e.h, FALSE, INFINITE), WAIT_OBJECT_0 + 2);
    setter.join();
}

TEST(Events, ATimedWaitEndsAfterItsTime)
{
    Events e;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForMultipleObjects(3, e.h, FALSE, 30), WAIT_TIMEOUT);
    // The steady clock is not affected by wall-clock changes, and a timed-out wait must have
    // lasted at least its full 30 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(Handles, ClosedOrUnknownHandlesFail)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The count is taken while the event is still open, so a successful close lowers it by exactly
    // one.
    const size_t open = win32::OpenHandleCount();
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_EQ(win32::OpenHandleCount(), open - 1);
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    // Events with a name are refused, and the call returns nullptr.
    EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, "named"), nullptr);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION lock;
    InitializeCriticalSection(&lock);
    EnterCriticalSection(&lock);
    EnterCriticalSection(&lock);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        EnterCriticalSection(&lock);
        entered = true;
        LeaveCriticalSection(&lock);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    // The lock was entered twice, so after one Leave it is still held and the other thread stays
    // blocked; only the second Leave releases it.
    LeaveCriticalSection(&lock);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(entered.load());
    LeaveCriticalSection(&lock);
    other.join();
    EXPECT_TRUE(entered.load());
    DeleteCriticalSection(&lock);
}

struct ThreadProbe {
    std::atomic<bool> ran{false};
    std::atomic<bool> afterEnd{false};
};

UINT EndingProc(LPVOID param)
{
    auto *probe = static_cast<ThreadProbe *>(param);
    probe->ran = true;
    // AfxEndThread does not return, so afterEnd must stay false.
    AfxEndThread(100);
    probe->afterEnd = true;
    return 0;
}

bool waitForNoThreads()
{
    // Polls every millisecond for at most 30 seconds and returns whether the count reached zero,
    // so a thread that never ends fails the test instead of hanging it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (win32::RunningThreadCount() != 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return win32::RunningThreadCount() == 0;
}

TEST(Threads, AfxEndThreadEndsTheThreadAndTheFrameworkDeletesItsObject)
{
    // Lets threads from earlier tests finish before the handle baseline is taken.
    ASSERT_TRUE(waitForNoThreads());
    const size_t open = win32::OpenHandleCount();
    ThreadProbe probe;
    CWinThread *thread = AfxBeginThread(EndingProc, &probe);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(waitForNoThreads());
    EXPECT_TRUE(probe.ran.load());
    EXPECT_FALSE(probe.afterEnd.load());
    // The object and its thread handle are gone with the thread.
    EXPECT_EQ(win32::OpenHandleCount(), open);
}

UINT WaitingProc(LPVOID param)
{
    WaitForSingleObject(static_cast<HANDLE>(param), INFINITE);
    return 7;
}

TEST(Threads, TheProcessExitsOnlyOnceItsThreadsHaveEnded)
{
    // A worker whose owner stopped waiting once it cleared its running flag
    // still deletes its thread object and closes its handles afterwards: the
    // process must not tear down the handle table under it as it exits.
    EXPECT_EXIT(
        {
            AfxBeginThread(
                [](LPVOID) -> UINT {
                    // The sleep keeps the worker alive past std::exit, so the expected text
                    // reaches stderr only if the exit waits for the worker.
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    std::fputs("worker ending\n", stderr);
                    AfxEndThread(100);
                    return 0;
                },
                nullptr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "worker ending");
}

TEST(Threads, AThreadObjectKeptByItsOwnerIsSignalledWhenTheThreadReturns)
{
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CWinThread *thread = AfxBeginThread(WaitingProc, go);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE; // before it can end: it waits for `go`
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 0), WAIT_TIMEOUT);
    // Suspend and resume return the previous suspend count, so the results are 0, then 1, then 0.
    EXPECT_EQ(thread->SuspendThread(), 0u);
    EXPECT_EQ(thread->ResumeThread(), 1u);
    EXPECT_EQ(thread->ResumeThread(), 0u);
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(waitForNoThreads());
    delete thread;
    CloseHandle(go);
    // Asking for CREATE_SUSPENDED makes AfxBeginThread return nullptr.
    EXPECT_EQ(AfxBeginThread(WaitingProc, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED), nullptr);
}

} // namespace
