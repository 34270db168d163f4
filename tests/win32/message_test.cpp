#include "win32/error.h"
#include "win32/message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

class RecordingWindow : public win32::WindowProcedure {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM) override
    {
        thread = std::this_thread::get_id();
        last = msg;
        return static_cast<LRESULT>(wParam * 2);
    }
    std::thread::id thread;
    UINT last = 0;
};

// Serves sends on this thread until `done` is ready (the sender needs them
// served to get there, however long a loaded machine takes).
template <class T>
T serveUntil(std::future<T> &done)
{
    while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        win32::WaitAndServeSentMessages(10);
    return done.get();
}

TEST(SendMessage, OnTheOwnerThreadCallsTheProcedureDirectly)
{
    RecordingWindow window;
    HWND hwnd = win32::RegisterWindow(&window);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 7, 21, 5), 42);
    EXPECT_EQ(window.thread, std::this_thread::get_id());
    win32::UnregisterWindow(hwnd);
}

TEST(SendMessage, FromAnotherThreadRunsOnTheOwnerAndWaitsForTheResult)
{
    RecordingWindow window;
    HWND hwnd = win32::RegisterWindow(&window);
    std::atomic<int> wakes{0};
    win32::SetThreadWakeHook([&] { ++wakes; });
    auto result = std::async(std::launch::async, [&] { return SendMessageA(hwnd, WM_USER + 9, 4, 1); });
    EXPECT_EQ(serveUntil(result), 8);
    EXPECT_EQ(window.thread, std::this_thread::get_id());
    EXPECT_GE(wakes.load(), 1);
    win32::SetThreadWakeHook(nullptr);
    win32::UnregisterWindow(hwnd);
}

// The owner's thread is held in a loop that serves sends but does not answer
// its wake-ups (as during a wait for the serial worker): however many sends
// it serves, the sender asks for one wake-up, and for the next one only once
// the event loop has answered it.
TEST(SendMessage, AskForAWakeUpOnlyWhenNoneIsOutstanding)
{
    RecordingWindow window;
    HWND hwnd = win32::RegisterWindow(&window);
    std::atomic<int> wakes{0};
    win32::SetThreadWakeHook([&] { ++wakes; });
    constexpr int kSends = 10000;
    auto sent = std::async(std::launch::async, [&] {
        int handled = 0;
        for (int i = 0; i < kSends; ++i)
            handled += SendMessageA(hwnd, WM_USER + 7, 1, 0) == 2;
        return handled;
    });
    EXPECT_EQ(serveUntil(sent), kSends);
    EXPECT_EQ(wakes.load(), 1);

    // The event loop answers the wake-up: the next send asks again.
    EXPECT_FALSE(win32::ServeSentMessagesOnWake());
    auto next = std::async(std::launch::async, [&] { return SendMessageA(hwnd, WM_USER + 7, 2, 0); });
    EXPECT_EQ(serveUntil(next), 4);
    EXPECT_EQ(wakes.load(), 2);
    win32::SetThreadWakeHook(nullptr);
    win32::UnregisterWindow(hwnd);
}

TEST(SendMessage, PeekMessageServesPendingSends)
{
    RecordingWindow window;
    HWND hwnd = win32::RegisterWindow(&window);
    auto result = std::async(std::launch::async, [&] { return SendMessageA(hwnd, WM_USER + 1, 1, 0); });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    MSG msg;
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < limit)
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(result.get(), 2);
    win32::UnregisterWindow(hwnd);
}

TEST(SendMessage, ToAWindowThatIsGoneFailsAtOnce)
{
    RecordingWindow window;
    HWND hwnd = win32::RegisterWindow(&window);
    win32::UnregisterWindow(hwnd);
    SetLastError(0);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 1, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(SendMessageA(nullptr, WM_USER, 1, 0), 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(SendMessage, ASendWaitingWhenTheWindowIsDestroyedFails)
{
    RecordingWindow window;
    HWND hwnd = win32::RegisterWindow(&window);
    std::promise<void> queued;
    win32::SetThreadWakeHook([&] { queued.set_value(); });
    auto result = std::async(std::launch::async, [&] {
        SetLastError(0);
        const LRESULT value = SendMessageA(hwnd, WM_USER, 1, 0);
        return std::make_pair(value, GetLastError());
    });
    queued.get_future().wait();
    win32::SetThreadWakeHook(nullptr);
    win32::UnregisterWindow(hwnd);
    const auto [value, error] = result.get();
    EXPECT_EQ(value, 0);
    EXPECT_EQ(error, ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(window.last, 0u);
}

// A window whose procedure is known to ignore a message: a send of it from
// another thread is answered 0 at once, while the owner serves nothing; the
// messages it handles still wait for the procedure on the owner's thread, a
// send from the owner's thread still calls the procedure, and once the
// window is gone every send fails at once.
TEST(SendMessage, AMessageTheWindowIgnoresIsAnsweredOnTheSendersSide)
{
    RecordingWindow window;
    HWND hwnd = win32::RegisterWindow(&window);
    win32::SetIgnoredMessages(hwnd, [](UINT msg) { return msg == WM_USER + 8; });
    auto send = [&](UINT msg) {
        return std::async(std::launch::async, [=] {
            SetLastError(0);
            const LRESULT result = SendMessageA(hwnd, msg, 3, 0);
            return std::pair{result, GetLastError()};
        });
    };

    auto ignored = send(WM_USER + 8);
    ASSERT_EQ(ignored.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(ignored.get(), std::pair(LRESULT{0}, DWORD{0}));
    EXPECT_EQ(window.last, 0u);

    auto handled = send(WM_USER + 9);
    EXPECT_EQ(serveUntil(handled), std::pair(LRESULT{6}, DWORD{0}));
    EXPECT_EQ(window.last, WM_USER + 9u);
    EXPECT_EQ(window.thread, std::this_thread::get_id());

    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 8, 5, 0), 10);
    EXPECT_EQ(window.last, WM_USER + 8u);

    // Null: every message is handled again.
    win32::SetIgnoredMessages(hwnd, nullptr);
    window.last = 0;
    auto again = send(WM_USER + 8);
    EXPECT_EQ(serveUntil(again), std::pair(LRESULT{6}, DWORD{0}));
    EXPECT_EQ(window.last, WM_USER + 8u);

    win32::SetIgnoredMessages(hwnd, [](UINT) { return true; });
    win32::UnregisterWindow(hwnd);
    EXPECT_EQ(send(WM_USER + 8).get(), std::pair(LRESULT{0}, DWORD{ERROR_INVALID_WINDOW_HANDLE}));
}

TEST(MessageBox, IsRecordedWithItsThreadAndAnsweredByTheResponder)
{
    win32::RecordShownMessageBoxes(true);
    win32::ClearShownMessageBoxes();
    int asked = 0;
    win32::SetMessageBoxResponder([&](const win32::MessageBoxRequest &request) -> std::optional<int> {
        // Not at once: the box stays open for a few rounds of its loop.
        if (++asked < 3)
            return std::nullopt;
        return request.type & MB_OKCANCEL ? IDCANCEL : IDOK;
    });
    std::thread::id worker;
    int answer = 0;
    std::thread([&] {
        worker = std::this_thread::get_id();
        answer = MessageBoxA(nullptr, "text", "Application Error", MB_OKCANCEL | MB_ICONERROR);
    }).join();
    win32::SetMessageBoxResponder(nullptr);
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(asked, 3);
    const auto boxes = win32::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].text, "text");
    EXPECT_EQ(boxes[0].caption, "Application Error");
    EXPECT_EQ(boxes[0].type, MB_OKCANCEL | MB_ICONERROR);
    EXPECT_EQ(boxes[0].thread, worker);
    EXPECT_EQ(MessageBoxA(nullptr, "no responder", "c", MB_OK), IDOK);
    win32::RecordShownMessageBoxes(false);
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
}

// The shipped programs never ask for the record: boxes leave nothing behind.
TEST(MessageBox, IsNotRecordedUnlessATestAsks)
{
    EXPECT_EQ(MessageBoxA(nullptr, "unrecorded", "c", MB_OK), IDOK);
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
}

TEST(DebugOutput, KeepsEveryLineInOrder)
{
    win32::ClearDebugOutput();
    OutputDebugStringA("Thread started\n");
    OutputDebugStringA("Thread ended\n");
    EXPECT_EQ(win32::DebugOutput(), (std::vector<std::string>{"Thread started\n", "Thread ended\n"}));
    win32::ClearDebugOutput();
    EXPECT_TRUE(win32::DebugOutput().empty());
}

} // namespace
