/*
 * Implements events over eventfd descriptors, waits that block in poll() on them, and recursive
 * critical sections over pthread mutexes. An EventObject keeps a flag under its mutex and keeps
 * its eventfd counter nonzero only while the flag is set; Set and clearSignalled change both
 * together. A wait loops: it tries TryAcquire on each object in index order, then polls every
 * object's descriptors, plus those of any pending source, and tries again on each wakeup.
 */
#include "win32/sync.h"

#include "win32/error.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace win32 {

EventObject::EventObject(int fd, bool manualReset, bool signalled)
    : m_fd(fd), m_manualReset(manualReset), m_signalled(false)
{
    if (signalled)
        Set();
}

EventObject::~EventObject() { ::close(m_fd); }

void EventObject::Set()
{
    std::lock_guard lock(m_mutex);
    // A second Set writes nothing, so the counter stays at 1 and a single read clears it.
    if (m_signalled)
        return;
    m_signalled = true;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_fd, &one, sizeof one);
}

void EventObject::Reset()
{
    std::lock_guard lock(m_mutex);
    if (m_signalled)
        clearSignalled();
}

// The descriptor must stop being readable together with the flag.
void EventObject::clearSignalled()
{
    m_signalled = false;
    uint64_t value;
    // Without EFD_SEMAPHORE, a read returns the whole counter and sets it to zero, which makes the
    // descriptor stop being readable.
    [[maybe_unused]] ssize_t read = ::read(m_fd, &value, sizeof value);
}

std::shared_ptr<EventSource> EventObject::source()
{
    std::lock_guard lock(m_mutex);
    return m_source;
}

bool EventObject::TryAcquire()
{
    // The source signals this event itself; it must run without our lock.
    if (auto pending = source())
        pending->Poll();
    std::lock_guard lock(m_mutex);
    if (!m_signalled)
        return false;
    // An auto-reset event is consumed by the waiter that acquires it, so one Set releases one
    // wait.
    if (!m_manualReset)
        clearSignalled();
    return true;
}

void EventObject::AddPollFds(std::vector<pollfd> &fds)
{
    fds.push_back(pollfd{m_fd, POLLIN, 0});
    if (auto pending = source())
        fds.push_back(pollfd{pending->Fd(), POLLIN, 0});
}

void EventObject::SetSource(std::shared_ptr<EventSource> source)
{
    std::lock_guard lock(m_mutex);
    m_source = std::move(source);
}

void EventObject::ClearSource(const EventSource *source)
{
    std::lock_guard lock(m_mutex);
    if (m_source.get() == source)
        m_source.reset();
}

} // namespace win32

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    if (name != nullptr) {
        // Named events are shared between processes; nothing here needs them.
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    // Non-blocking, so the read in clearSignalled cannot stall while the mutex is held.
    const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) {
        win32::SetLastErrorFromErrno(errno);
        return nullptr;
    }
    return win32::InsertHandle(std::make_shared<win32::EventObject>(fd, manualReset != FALSE, initialState != FALSE));
}

namespace {

template <class Action>
BOOL withEvent(HANDLE event, Action action)
{
    auto object = win32::LookupHandleAs<win32::EventObject>(event);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    action(*object);
    return TRUE;
}

} // namespace

BOOL SetEvent(HANDLE event)
{
    return withEvent(event, [](win32::EventObject &object) { object.Set(); });
}

BOOL ResetEvent(HANDLE event)
{
    return withEvent(event, [](win32::EventObject &object) { object.Reset(); });
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD milliseconds)
{
    // Rejects an empty list and more than 64 handles.
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    if (waitAll) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<win32::Waitable>> objects;
    for (DWORD i = 0; i < count; ++i) {
        auto object = win32::LookupHandleAs<win32::Waitable>(handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }

    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so wakeups that acquire nothing do not stretch the time-out.
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    std::vector<pollfd> fds;
    for (;;) {
        for (DWORD i = 0; i < count; ++i) {
            // Objects are tried in index order, so when several are signalled the lowest index is
            // returned.
            if (objects[i]->TryAcquire())
                return WAIT_OBJECT_0 + i;
        }
        int timeout = -1;
        if (milliseconds != INFINITE) {
            // Rounding up turns, say, 0.4 ms left into a 1 ms poll, not a 0 ms one that would
            // return WAIT_TIMEOUT before the deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return WAIT_TIMEOUT;
            timeout = static_cast<int>(left);
        }
        fds.clear();
        for (auto &object : objects)
            object->AddPollFds(fds);
        // Readiness only says "look again": the loop above decides.
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            win32::SetLastErrorFromErrno(errno);
            return WAIT_FAILED;
        }
    }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    // A single wait is a one-handle wait-any.
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Recursive, so a thread may enter again; each Enter needs its own Leave.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&section->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

void EnterCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_lock(&section->mutex); }

void LeaveCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_unlock(&section->mutex); }

void DeleteCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_destroy(&section->mutex); }
