// Kernel handles: a table from HANDLE values to reference-counted objects.
//
// A handle value is never reused, so a stale handle fails with
// ERROR_INVALID_HANDLE instead of reaching another object. An object lives
// on while a call that looked it up still uses it (a wait in another thread,
// say), which keeps its descriptors valid until that call returns.
#pragma once

#include "win32/types.h"

#include <memory>
#include <vector>

struct pollfd;

BOOL CloseHandle(HANDLE handle);

namespace win32 {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Called once, by CloseHandle, before the table lets go of the object.
    virtual void OnClose() {}
};

// Objects that WaitForMultipleObjects can wait on.
class Waitable : public KernelObject {
public:
    // True when the object is signalled now (an auto-reset object is taken).
    virtual bool TryAcquire() = 0;
    // Descriptors whose readiness may change the answer of TryAcquire.
    virtual void AddPollFds(std::vector<pollfd> &fds) = 0;
};

HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Number of handles open now; tests use it to find leaks.
size_t OpenHandleCount();

} // namespace win32
