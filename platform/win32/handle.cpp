/*
 * Keeps one table of open handles under one mutex. InsertHandle stores an object under a fresh
 * value, LookupHandle hands out a shared reference, and CloseHandle removes the entry before
 * calling OnClose.
 */
#include "win32/handle.h"

#include "win32/error.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_mutex;
std::map<uintptr_t, std::shared_ptr<win32::KernelObject>> g_handles;
// Far from small integers and from INVALID_HANDLE_VALUE; steps of 4 like Windows.
uintptr_t g_nextHandle = 0x1000;

} // namespace

BOOL CloseHandle(HANDLE handle)
{
    std::shared_ptr<win32::KernelObject> object;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_handles.find(reinterpret_cast<uintptr_t>(handle));
        if (it == g_handles.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        object = std::move(it->second);
        g_handles.erase(it);
    }
    // Runs after the lock is released, so OnClose may use the handle table itself; the moved-out
    // reference keeps the object alive until the call returns.
    object->OnClose();
    return TRUE;
}

namespace win32 {

HANDLE InsertHandle(std::shared_ptr<KernelObject> object)
{
    std::lock_guard lock(g_mutex);
    const uintptr_t value = g_nextHandle;
    // The counter only grows, giving 0x1000, 0x1004, 0x1008 and so on.
    g_nextHandle += 4;
    g_handles.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    std::lock_guard lock(g_mutex);
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(handle));
    if (it == g_handles.end())
        return nullptr;
    return it->second;
}

size_t OpenHandleCount()
{
    std::lock_guard lock(g_mutex);
    return g_handles.size();
}

} // namespace win32
