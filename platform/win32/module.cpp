/*
 * Answers two path queries from POSIX: the running program's file, read from the /proc/self/exe
 * link, and the current directory from getcwd. Both read into a growing string first, then copy
 * into the caller's buffer under each call's own size rules.
 */
#include "win32/module.h"

#include "win32/error.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Reads a path of any length from a call that fails with ERANGE (getcwd) or
// fills the whole buffer (readlink) when the buffer is too small.
template <typename Fill>
bool readGrowing(std::string &out, Fill fill)
{
    // Sizes double from 256 up to 1 MiB; a path still longer fails with ENAMETOOLONG.
    for (size_t size = 256; size <= (size_t{1} << 20); size *= 2) {
        out.assign(size, '\0');
        const ssize_t n = fill(out.data(), size);
        // A result filling the whole buffer may have been cut short, so only a shorter one counts
        // as complete.
        if (n >= 0 && static_cast<size_t>(n) < size) {
            out.resize(static_cast<size_t>(n));
            return true;
        }
        // Other errors stop at once; only ERANGE, or a full buffer, tries again larger.
        if (n < 0 && errno != ERANGE)
            return false;
    }
    errno = ENAMETOOLONG;
    return false;
}

} // namespace

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    if (hModule != nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::string path;
    if (!readGrowing(path, [](char *buf, size_t size) { return ::readlink("/proc/self/exe", buf, size); })) {
        SetLastError(ERROR_GEN_FAILURE);
        return 0;
    }
    // The path fits only with room for its NUL: a 10-byte path needs nSize of at least 11.
    if (path.size() < nSize) {
        std::memcpy(lpFilename, path.c_str(), path.size() + 1);
        return static_cast<DWORD>(path.size());
    }
    if (nSize > 0) {
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::string path;
    const bool ok = readGrowing(path, [](char *buf, size_t size) -> ssize_t {
        return ::getcwd(buf, size) != nullptr ? static_cast<ssize_t>(std::strlen(buf)) : -1;
    });
    if (!ok) {
        SetLastError(errno == ENOENT   ? ERROR_FILE_NOT_FOUND
                     : errno == EACCES ? ERROR_ACCESS_DENIED
                                       : ERROR_GEN_FAILURE);
        return 0;
    }
    if (path.size() + 1 > nBufferLength)
        return static_cast<DWORD>(path.size() + 1);
    std::memcpy(lpBuffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}
