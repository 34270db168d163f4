/*
 * Keeps each thread's last error, turns errno values into Windows codes and gives the system's
 * texts for those codes. ErrorFromErrno and systemText each scan a fixed table and take the first
 * match; when nothing matches, the result is ERROR_GEN_FAILURE or no text. FormatMessageA appends
 * "\r\n" to a text and either copies it into the caller's buffer or returns a malloc'd copy
 * through that buffer, which LocalFree releases with free.
 */
#include "win32/error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// thread_local, so a failure in one thread never overwrites the code another thread is about to
// read; every thread starts at ERROR_SUCCESS.
thread_local DWORD t_lastError = ERROR_SUCCESS;

struct SystemText {
    DWORD code;
    const char *text;
};

// The texts the system gives for the codes this layer produces.
constexpr SystemText kSystemTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_BAD_COMMAND, "The device does not recognize the command."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_SEM_TIMEOUT, "The semaphore timeout period has expired."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_OPERATION_ABORTED,
     "The I/O operation has been aborted because of either a thread exit or an application request."},
    {ERROR_IO_INCOMPLETE, "Overlapped I/O event is not in a signaled state."},
    {ERROR_IO_PENDING, "Overlapped I/O operation is in progress."},
    {ERROR_DEVICE_NOT_CONNECTED, "The device is not connected."},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
};

// Several errno values map to one code: EACCES, EPERM and EROFS all give ERROR_ACCESS_DENIED.
struct ErrnoCode {
    int errnoValue;
    DWORD code;
};

// clang-format off
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {ELOOP, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {EWOULDBLOCK, ERROR_SHARING_VIOLATION},
    {ENOTTY, ERROR_NOT_SUPPORTED},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENAMETOOLONG, ERROR_INVALID_NAME},
    {ETIMEDOUT, ERROR_SEM_TIMEOUT},
    {EIO, ERROR_DEVICE_NOT_CONNECTED},
    {ENXIO, ERROR_DEVICE_NOT_CONNECTED},
    {ENODEV, ERROR_DEVICE_NOT_CONNECTED},
    {ECANCELED, ERROR_OPERATION_ABORTED},
};
// clang-format on

const char *systemText(DWORD code)
{
    for (const SystemText &entry : kSystemTexts) {
        if (entry.code == code)
            return entry.text;
    }
    // ERROR_MR_MID_NOT_FOUND itself has no entry, so asking for its text also yields nothing.
    return nullptr;
}

} // namespace

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD code) { t_lastError = code; }

DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, va_list *)
{
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char *text = systemText(messageId);
    if (!text) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // length counts the text and the "\r\n" but not the terminating zero: "Access is denied." has
    // 17 characters, so length is 19 and 20 bytes are needed.
    const size_t length = std::strlen(text) + 2; // with the "\r\n"
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // Here size is the least number of bytes to allocate; the copy is never smaller than the
        // text with its zero.
        const size_t capacity = length + 1 > size ? length + 1 : size;
        char *copy = static_cast<char *>(std::malloc(capacity));
        if (!copy) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(copy, text, length - 2);
        // Copies three bytes: the "\r\n" and the terminating zero.
        std::memcpy(copy + length - 2, "\r\n", 3);
        *reinterpret_cast<char **>(buffer) = copy;
        return static_cast<DWORD>(length);
    }
    // Here size is the caller's buffer in bytes, zero included: a size of 19 for the example above
    // fails and leaves the buffer untouched.
    if (length + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text, length - 2);
    std::memcpy(buffer + length - 2, "\r\n", 3);
    return static_cast<DWORD>(length);
}

HLOCAL LocalFree(HLOCAL memory)
{
    // The texts come from malloc in FormatMessageA, so free releases them; null is returned every
    // time.
    std::free(memory);
    return nullptr;
}

namespace win32 {

DWORD ErrorFromErrno(int errnoValue)
{
    for (const ErrnoCode &entry : kErrnoCodes) {
        if (entry.errnoValue == errnoValue)
            return entry.code;
    }
    // Any errno value not in the table becomes the generic failure code.
    return ERROR_GEN_FAILURE;
}

void SetLastErrorFromErrno(int errnoValue) { SetLastError(ErrorFromErrno(errnoValue)); }

} // namespace win32
