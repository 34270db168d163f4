// Events, waits and critical sections.
//
// An event is an eventfd that is readable exactly while the event is
// signalled, so a wait blocks in poll() with no time-out polling. An event
// can also carry a pending source (an overlapped WaitCommEvent): the wait
// then polls the source's descriptor too, and the source signals the event
// when it completes.
#pragma once

#include "win32/handle.h"

#include <pthread.h>

#include <mutex>

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64u

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Only wait-any is supported (waitAll FALSE): the lowest signalled index wins.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD milliseconds);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Recursive, as on Windows.
struct CRITICAL_SECTION {
    pthread_mutex_t mutex;
};
typedef CRITICAL_SECTION *LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

namespace win32 {

// Something outside the event that completes an operation and then signals
// the event: an overlapped wait for a device. Poll() checks the descriptor
// without blocking and completes the operation when it is ready.
class EventSource {
public:
    virtual ~EventSource() = default;
    virtual int Fd() const = 0;
    virtual void Poll() = 0;
};

class EventObject final : public Waitable {
public:
    EventObject(int fd, bool manualReset, bool signalled);
    ~EventObject() override;

    void Set();
    void Reset();
    void SetSource(std::shared_ptr<EventSource> source);
    void ClearSource(const EventSource *source);

    bool TryAcquire() override;
    void AddPollFds(std::vector<pollfd> &fds) override;

private:
    std::shared_ptr<EventSource> source();
    void clearSignalled(); // with m_mutex held, while signalled

    const int m_fd;
    const bool m_manualReset;
    std::mutex m_mutex;
    bool m_signalled;
    std::shared_ptr<EventSource> m_source;
};

} // namespace win32
