#include "win32/message.h"

#include "win32/error.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>

namespace {

struct PendingSend {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    std::atomic<bool> done{false};
    bool failed = false;
};

struct Window {
    win32::WindowProcedure *procedure;
    std::thread::id owner;
    win32::IgnoredMessages ignores; // null: every message is handled
};

struct ThreadQueue {
    std::deque<PendingSend *> sends;
    std::function<void()> wake;
    // A wake-up has been asked for and its event loop has not yet answered
    // it: later sends join the queue without asking again, so a stream of
    // sends costs one wake-up per serving pass, not one per send.
    bool wakePending = false;
    std::function<void()> waitHook;
};

// One lock and one condition for all windows: sends are rare (one per
// received byte at 960 bytes a second at most) and never held long.
std::mutex g_mutex;
std::condition_variable g_changed;
std::map<HWND, Window> g_windows;
std::map<std::thread::id, ThreadQueue> g_queues;
uintptr_t g_nextHandle = 0x10000;

std::mutex g_boxMutex;
win32::MessageBoxPresenter g_presenter;
win32::MessageBoxResponder g_responder;
bool g_recordBoxes = false;
std::vector<win32::MessageBoxRequest> g_shownBoxes;

std::atomic<win32::WindowObjectReader> g_windowObjectReader{nullptr};

std::mutex g_debugMutex;
std::vector<std::string> g_debugLines;
constexpr size_t kDebugLinesKept = 10000;

bool queueIsEmpty(std::thread::id thread)
{
    auto it = g_queues.find(thread);
    return it == g_queues.end() || it->second.sends.empty();
}

} // namespace

LRESULT SendMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::unique_lock lock(g_mutex);
    auto it = g_windows.find(hWnd);
    if (it == g_windows.end()) {
        lock.unlock();
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const auto self = std::this_thread::get_id();
    if (it->second.owner == self) {
        win32::WindowProcedure *procedure = it->second.procedure;
        lock.unlock();
        return procedure->WindowProc(msg, wParam, lParam);
    }
    // The owner's thread would only run a procedure that does nothing with
    // the message and answers 0: answer it here, without the two thread
    // switches of a hand-over.
    if (it->second.ignores && it->second.ignores(msg))
        return 0;
    PendingSend send{hWnd, msg, wParam, lParam};
    ThreadQueue &queue = g_queues[it->second.owner];
    queue.sends.push_back(&send);
    std::function<void()> wake;
    if (!queue.wakePending && queue.wake) {
        queue.wakePending = true;
        wake = queue.wake;
    }
    g_changed.notify_all();
    lock.unlock();
    if (wake)
        wake();

    // The hand-over blocks: the owner's thread notifies the condition when
    // the send has been handled.
    lock.lock();
    while (!send.done) {
        // As on Windows, a thread blocked in a send still serves the
        // messages sent to its own windows, so two senders cannot deadlock.
        if (!queueIsEmpty(self)) {
            lock.unlock();
            win32::ServeSentMessages();
            lock.lock();
            continue;
        }
        g_changed.wait(lock);
    }
    if (send.failed) {
        lock.unlock();
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return send.result;
}

BOOL IsWindow(HWND hWnd)
{
    std::lock_guard lock(g_mutex);
    return g_windows.count(hWnd) ? TRUE : FALSE;
}

BOOL PeekMessageA(LPMSG, HWND, UINT, UINT, UINT)
{
    win32::ServeSentMessages();
    std::function<void()> hook;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_queues.find(std::this_thread::get_id());
        if (it != g_queues.end())
            hook = it->second.waitHook;
    }
    if (hook)
        hook();
    return FALSE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE *, BOOL, DWORD milliseconds, DWORD)
{
    if (count != 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0xFFFFFFFFu;
    }
    const auto self = std::this_thread::get_id();
    std::unique_lock lock(g_mutex);
    auto queued = [&] { return !queueIsEmpty(self); };
    if (milliseconds == INFINITE)
        g_changed.wait(lock, queued);
    else if (!g_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), queued))
        return 0x102u; // WAIT_TIMEOUT
    return count;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

int MessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type)
{
    win32::MessageBoxRequest request;
    request.owner = hWnd;
    request.text = text ? text : "";
    request.caption = caption ? caption : "Error";
    request.type = type;
    request.thread = std::this_thread::get_id();

    win32::MessageBoxPresenter presenter;
    {
        std::lock_guard lock(g_boxMutex);
        if (g_recordBoxes)
            g_shownBoxes.push_back(request);
        presenter = g_presenter;
    }
    if (presenter)
        return presenter(request);

    // No toolkit: the box cannot be shown. Answer through the responder when a
    // test installed one, otherwise as if OK had been pressed.
    std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
    if (!win32::HasMessageBoxResponder())
        return IDOK;
    for (;;) {
        if (auto answer = win32::AskMessageBoxResponder(request))
            return *answer;
        Sleep(1);
    }
}

void OutputDebugStringA(LPCSTR text)
{
    std::lock_guard lock(g_debugMutex);
    if (g_debugLines.size() >= kDebugLinesKept)
        g_debugLines.erase(g_debugLines.begin());
    g_debugLines.emplace_back(text ? text : "");
}

namespace win32 {

void SetWindowObjectReader(WindowObjectReader reader) { g_windowObjectReader.store(reader); }

HWND WindowHandleOf(const CWnd *window)
{
    WindowObjectReader reader = g_windowObjectReader.load();
    return (window && reader) ? reader(window) : nullptr;
}

HWND RegisterWindow(WindowProcedure *procedure)
{
    std::lock_guard lock(g_mutex);
    HWND hWnd = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 4;
    g_windows[hWnd] = Window{procedure, std::this_thread::get_id(), nullptr};
    return hWnd;
}

void SetIgnoredMessages(HWND hWnd, IgnoredMessages ignores)
{
    std::lock_guard lock(g_mutex);
    auto it = g_windows.find(hWnd);
    if (it != g_windows.end())
        it->second.ignores = std::move(ignores);
}

void UnregisterWindow(HWND hWnd)
{
    std::lock_guard lock(g_mutex);
    g_windows.erase(hWnd);
    for (auto &[thread, queue] : g_queues) {
        for (auto it = queue.sends.begin(); it != queue.sends.end();) {
            if ((*it)->hwnd == hWnd) {
                (*it)->failed = true;
                (*it)->done = true;
                it = queue.sends.erase(it);
            } else {
                ++it;
            }
        }
    }
    g_changed.notify_all();
}

void SetThreadWakeHook(std::function<void()> hook)
{
    std::lock_guard lock(g_mutex);
    ThreadQueue &queue = g_queues[std::this_thread::get_id()];
    queue.wake = std::move(hook);
    // A wake-up asked of an earlier hook may never be answered: the next
    // send asks the new one.
    queue.wakePending = false;
}

bool ServeSentMessages()
{
    const auto self = std::this_thread::get_id();
    std::unique_lock lock(g_mutex);
    auto qit = g_queues.find(self);
    if (qit == g_queues.end())
        return false;
    // Only the sends queued when the pass began: a sender that sends again
    // at once is served in the next pass, so the event loop that runs this
    // gets its turn (timers, posted events, input) between passes.
    size_t left = qit->second.sends.size();
    bool served = false;
    while (left-- > 0) {
        auto &sends = g_queues[self].sends;
        if (sends.empty())
            break;
        PendingSend *send = sends.front();
        sends.pop_front();
        auto wit = g_windows.find(send->hwnd);
        if (wit == g_windows.end()) {
            send->failed = true;
        } else {
            WindowProcedure *procedure = wit->second.procedure;
            lock.unlock();
            LRESULT result = procedure->WindowProc(send->msg, send->wParam, send->lParam);
            lock.lock();
            send->result = result;
        }
        send->done = true;
        served = true;
        // Woken while this thread still held the lock, the sender would
        // only block again on it: one more sleep and wake-up per send.
        lock.unlock();
        g_changed.notify_all();
        lock.lock();
    }
    return served;
}

bool ServeSentMessagesOnWake()
{
    {
        std::lock_guard lock(g_mutex);
        g_queues[std::this_thread::get_id()].wakePending = false;
    }
    return ServeSentMessages();
}

bool WaitAndServeSentMessages(DWORD milliseconds)
{
    const auto self = std::this_thread::get_id();
    {
        std::unique_lock lock(g_mutex);
        g_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return !queueIsEmpty(self); });
    }
    return ServeSentMessages();
}

void SetThreadWaitHook(std::function<void()> hook)
{
    std::lock_guard lock(g_mutex);
    g_queues[std::this_thread::get_id()].waitHook = std::move(hook);
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter)
{
    std::lock_guard lock(g_boxMutex);
    g_presenter = std::move(presenter);
}

void SetMessageBoxResponder(MessageBoxResponder responder)
{
    std::lock_guard lock(g_boxMutex);
    g_responder = std::move(responder);
}

bool HasMessageBoxResponder()
{
    std::lock_guard lock(g_boxMutex);
    return static_cast<bool>(g_responder);
}

std::optional<int> AskMessageBoxResponder(const MessageBoxRequest &request)
{
    MessageBoxResponder responder;
    {
        std::lock_guard lock(g_boxMutex);
        responder = g_responder;
    }
    if (!responder)
        return std::nullopt;
    return responder(request);
}

void RecordShownMessageBoxes(bool record)
{
    std::lock_guard lock(g_boxMutex);
    g_recordBoxes = record;
    if (!record)
        g_shownBoxes.clear();
}

std::vector<MessageBoxRequest> ShownMessageBoxes()
{
    std::lock_guard lock(g_boxMutex);
    return g_shownBoxes;
}

void ClearShownMessageBoxes()
{
    std::lock_guard lock(g_boxMutex);
    g_shownBoxes.clear();
}

std::vector<std::string> DebugOutput()
{
    std::lock_guard lock(g_debugMutex);
    return g_debugLines;
}

void ClearDebugOutput()
{
    std::lock_guard lock(g_debugMutex);
    g_debugLines.clear();
}

} // namespace win32
