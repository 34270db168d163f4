// Window messages between threads, message boxes and the debugger output.
//
// Windows delivers a message sent to a window of another thread only while
// that thread is inside a message loop (or a call that serves sent messages),
// and the sender blocks until the window procedure has returned. This unit
// keeps exactly that contract without tying the worker side to any toolkit:
// a window is a registered WindowProcedure owned by the thread that
// registered it; a cross-thread send is queued for that thread, the thread's
// wake hook asks its event loop to serve the queue, and the sender waits.
#pragma once

#include "win32/types.h"

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// --- window messages -------------------------------------------------------
#define WM_DESTROY 0x0002
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_ICONERASEBKGND 0x0027
#define WM_QUERYDRAGICON 0x0037
#define WM_NOTIFY 0x004E
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_USER 0x0400

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG *LPMSG;

// Sends a message and waits until the window's procedure has handled it.
// Fails at once (returns 0, last error ERROR_INVALID_WINDOW_HANDLE) for a
// window that does not exist or that is destroyed while the send waits.
LRESULT SendMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hWnd);

// Serves the messages that other threads are sending to the calling thread's
// windows, as Windows does inside PeekMessage, then runs the thread's wait
// hook (below). There is no posted-message queue here, so it always returns
// FALSE (no message retrieved).
BOOL PeekMessageA(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMsg);

void Sleep(DWORD milliseconds);

#define QS_SENDMESSAGE 0x0040u
#define QS_ALLINPUT 0x04FFu

// Waits until a message is sent to one of the calling thread's windows or
// the time is up: WAIT_OBJECT_0 + count for a message, WAIT_TIMEOUT. Waiting
// on objects at the same time is not supported (count must be 0).
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);

// --- message boxes ----------------------------------------------------------
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_YESNO 0x00000004u
#define MB_ICONERROR 0x00000010u
#define MB_ICONHAND MB_ICONERROR
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION 0x00000040u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u

#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

// Shows a modal message box and returns the button that closed it. The
// calling thread waits until the box is closed; a box without an owner does
// not disable any window. May be called from any thread.
int MessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type);

// --- debugger output --------------------------------------------------------
void OutputDebugStringA(LPCSTR text);

// The framework's window class (the MFC stand-in defines it).
class CWnd;

// The stand-in's own interfaces: used by the framework stand-in that hosts
// windows, and by tests. The program's code does not call them.
namespace win32 {

// --- window objects ---
// Code below the framework that holds a CWnd* (the serial link) sends to
// the handle the object holds at that moment, null once its window is gone.
// The framework stand-in says how to read it; without a reader every window
// object reads as null, so sends to it fail at once.
using WindowObjectReader = HWND (*)(const CWnd *window);
void SetWindowObjectReader(WindowObjectReader reader);
HWND WindowHandleOf(const CWnd *window);

// --- windows ---
class WindowProcedure {
public:
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~WindowProcedure() = default;
};

// Registers a window owned by the calling thread and returns its handle.
HWND RegisterWindow(WindowProcedure *procedure);
// Destroys the window: sends that wait for it fail, later sends fail at once.
// A handle is never reused for another window.
void UnregisterWindow(HWND hWnd);
// The messages a window's procedure does nothing with, answering 0 (no
// handler takes them and the default processing ignores them). A send of
// one of them from another thread is answered 0 at once on the sender's
// side: the window's thread would only have run that procedure. Sends from
// the window's own thread, and sends to a window that is gone, go as
// always. The test runs on the sending thread under the registry's lock:
// it may read only what does not change (a class's static tables) and must
// neither send nor wait. The window's thread sets it whenever the object
// behind the window changes; null (as registered) means every message is
// handled.
using IgnoredMessages = std::function<bool(UINT msg)>;
void SetIgnoredMessages(HWND hWnd, IgnoredMessages ignores);

// Called (from any thread) when a message has been queued for the calling
// thread's windows and no earlier wake-up of that thread is outstanding; the
// hook must make that thread call ServeSentMessagesOnWake() soon, from its
// event loop. Nested event loops (modal dialogs and boxes) must serve them
// too. Without a hook, the owner thread serves sends only where it calls
// ServeSentMessages() or PeekMessageA() itself.
void SetThreadWakeHook(std::function<void()> hook);
// Handles the messages queued for the calling thread when it is called (a
// send queued meanwhile waits for the next call); true when it handled any.
bool ServeSentMessages();
// The event loop's answer to a wake-up: the next send wakes the thread
// again, then the queue is served.
bool ServeSentMessagesOnWake();
// Waits up to `milliseconds` for a message to be queued for the calling
// thread, then serves the queue; true when it handled any.
bool WaitAndServeSentMessages(DWORD milliseconds);
// Called by PeekMessageA on the calling thread once the sends are served. On
// the original platform a box runs on the thread that raised it; here the
// framework shows every thread's boxes on its own thread, and the hook keeps
// the boxes of other threads answerable while this thread waits for them
// (without running anything else of this thread).
void SetThreadWaitHook(std::function<void()> hook);

// --- message boxes ---
struct MessageBoxRequest {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
    std::thread::id thread;
};

// Shows a box for real and returns the button. The framework stand-in installs
// one that opens a toolkit dialog; while the box's own loop runs it must ask
// the responder (below) every few milliseconds whether to close the box.
using MessageBoxPresenter = std::function<int(const MessageBoxRequest &)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// Tests answer boxes through a responder: it is asked repeatedly while the box
// is open and closes the box with the button it returns. Without a responder
// a presenter waits for a person; the fallback presenter (no toolkit) then
// answers IDOK at once.
using MessageBoxResponder = std::function<std::optional<int>(const MessageBoxRequest &)>;
void SetMessageBoxResponder(MessageBoxResponder responder);
// Asks the responder about a box that is open; presenters call this.
std::optional<int> AskMessageBoxResponder(const MessageBoxRequest &request);
bool HasMessageBoxResponder();

// Every box shown since a test asked for the record, in order (tests read
// and clear it). Nothing is kept unless asked for; stopping drops the record.
void RecordShownMessageBoxes(bool record);
std::vector<MessageBoxRequest> ShownMessageBoxes();
void ClearShownMessageBoxes();

// --- debugger output ---
std::vector<std::string> DebugOutput();
void ClearDebugOutput();

} // namespace win32
