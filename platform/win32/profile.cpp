#include "win32/profile.h"

#include "win32/error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view trim(std::string_view s)
{
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Only ASCII letters fold: other bytes may be parts of multi-byte characters.
char foldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    return true;
}

struct Line {
    size_t begin; // first byte of the line
    size_t end;   // end of its content, before CR LF or LF
    size_t next;  // first byte of the following line
};

Line lineAt(std::string_view text, size_t begin)
{
    const size_t lf = text.find('\n', begin);
    Line line{begin, lf == std::string_view::npos ? text.size() : lf, 0};
    line.next = lf == std::string_view::npos ? text.size() : lf + 1;
    if (line.end > begin && text[line.end - 1] == '\r')
        --line.end;
    return line;
}

enum class Kind { Blank, Comment, Section, Key, Other };

struct Entry {
    Kind kind = Kind::Blank;
    std::string_view name; // section or key name, trimmed
    size_t valueBegin = 0; // a key's value, after '=' and the blanks that follow it
};

Entry classify(std::string_view text, const Line &line)
{
    const std::string_view content = text.substr(line.begin, line.end - line.begin);
    const std::string_view trimmed = trim(content);
    Entry entry;
    if (trimmed.empty())
        return entry;
    if (trimmed.front() == ';') {
        entry.kind = Kind::Comment;
    } else if (trimmed.front() == '[') {
        entry.kind = Kind::Section;
        const std::string_view inner = trimmed.substr(1);
        entry.name = trim(inner.substr(0, inner.find(']')));
    } else if (const size_t eq = content.find('='); eq != std::string_view::npos) {
        entry.kind = Kind::Key;
        entry.name = trim(content.substr(0, eq));
        size_t v = eq + 1;
        while (v < content.size() && (content[v] == ' ' || content[v] == '\t'))
            ++v;
        entry.valueBegin = line.begin + v;
    } else {
        entry.kind = Kind::Other;
    }
    return entry;
}

// What the first section of a name holds for one key.
struct SectionScan {
    std::optional<Line> lastEntry; // the section's header, then its last entry; none without the section
    bool found = false;            // the key is in the section:
    size_t valueBegin = 0;         // its value, from after '=' and the blanks that follow
    size_t valueEnd = 0;           // to the end of its line
};

SectionScan scanSection(std::string_view text, std::string_view section, std::string_view key)
{
    SectionScan scan;
    bool inSection = false;
    for (size_t pos = 0; pos < text.size();) {
        const Line line = lineAt(text, pos);
        pos = line.next;
        const Entry entry = classify(text, line);
        if (entry.kind == Kind::Section) {
            if (inSection)
                break; // only the first section of that name counts
            inSection = equalsNoCase(entry.name, section);
            if (inSection)
                scan.lastEntry = line;
        } else if (inSection && entry.kind == Kind::Key && equalsNoCase(entry.name, key)) {
            scan.found = true;
            scan.valueBegin = entry.valueBegin;
            scan.valueEnd = line.end;
            break;
        } else if (inSection && (entry.kind == Kind::Key || entry.kind == Kind::Other)) {
            scan.lastEntry = line;
        }
    }
    return scan;
}

// The line ending the file already uses, so that added lines match it.
std::string_view lineEnding(std::string_view text)
{
    const size_t lf = text.find('\n');
    return (lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r') ? "\r\n" : "\n";
}

DWORD errorFromErrno(int err, DWORD notFound)
{
    switch (err) {
    case ENOENT:
        return notFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EFBIG:
        return ERROR_FILE_TOO_LARGE;
    case ENOSPC:
        return ERROR_DISK_FULL;
    default:
        return ERROR_GEN_FAILURE;
    }
}

enum class FileState {
    Read,       // the file is open (and, once read, text holds it)
    Missing,    // nothing of that name
    NotAFile,   // a folder, FIFO, device or socket
    TooLarge,   // more than kMaxFileSize bytes
    Unreadable, // error holds the errno
};

// Settings files hold a few lines. The bound keeps a huge file, or a link
// to an endless device, from taking the program's memory and time.
constexpr size_t kMaxFileSize = 1024 * 1024;

std::string directoryOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's rule for following a symbolic link (fs.protected_symlinks):
// in a sticky, world-writable folder, only a link of the follower or of the
// folder's owner is followed, so that a link another user plants in a
// shared folder cannot send the program to a file of the program's user.
// The program follows links itself, so it applies the rule itself, whether
// or not the system has it switched on. `link` holds the link's lstat.
bool mayFollow(const std::string &path, const struct stat &link)
{
    if (link.st_uid == ::geteuid())
        return true;
    struct stat folder {};
    if (::stat(directoryOf(path).c_str(), &folder) != 0)
        return false;
    return (folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH) || folder.st_uid == link.st_uid;
}

// A settings file opened through the symbolic links its name leads along,
// so that a file kept elsewhere through a link is used there and the link
// stays.
struct OpenFile {
    FileState state = FileState::Missing;
    int error = 0;
    int fd = -1;
    struct stat st {};
    std::string path; // the name the links lead to; where a missing file is made
};

OpenFile openSettingsFile(std::string path, int access)
{
    OpenFile file;
    for (int hop = 0; hop < 40; ++hop) {
        file.path = path;
        // Only a regular file is opened: opening a FIFO would block, and
        // opening a device can have effects of its own.
        if (::lstat(path.c_str(), &file.st) != 0) {
            file.error = errno;
            file.state = errno == ENOENT ? FileState::Missing : FileState::Unreadable;
            return file;
        }
        if (S_ISLNK(file.st.st_mode)) {
            if (!mayFollow(path, file.st)) {
                file.error = EACCES;
                file.state = FileState::Unreadable;
                return file;
            }
            std::string target(static_cast<size_t>(file.st.st_size > 0 ? file.st.st_size : 255) + 1, '\0');
            const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
            if (n < 0 || static_cast<size_t>(n) >= target.size())
                continue; // changed meanwhile: look again
            target.resize(static_cast<size_t>(n));
            if (target.empty() || target[0] != '/') {
                const size_t slash = path.rfind('/');
                target = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
            }
            path = target;
            continue;
        }
        if (!S_ISREG(file.st.st_mode)) {
            file.state = FileState::NotAFile;
            return file;
        }
        // No link is followed here: one put in place since the look above
        // fails the open and is looked at in turn. Non-blocking, in case the
        // name has meanwhile become a FIFO.
        file.fd = ::open(path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file.fd < 0) {
            if (errno == ELOOP)
                continue;
            file.error = errno;
            file.state = errno == ENOENT ? FileState::Missing : FileState::Unreadable;
            return file;
        }
        if (::fstat(file.fd, &file.st) != 0) {
            file.error = errno;
            file.state = FileState::Unreadable;
        } else if (!S_ISREG(file.st.st_mode)) {
            file.state = FileState::NotAFile;
        } else if (static_cast<size_t>(file.st.st_size) > kMaxFileSize) {
            file.state = FileState::TooLarge;
        } else {
            file.state = FileState::Read;
            return file;
        }
        ::close(file.fd);
        file.fd = -1;
        return file;
    }
    file.error = ELOOP;
    file.state = FileState::Unreadable;
    return file;
}

struct FileContents {
    FileState state = FileState::Missing;
    int error = 0;
    std::string text;
};

// Reads an open file up to the bound, and one byte past it to tell a file
// that grew since it was opened.
FileContents readOpenFile(int fd)
{
    FileContents file;
    file.state = FileState::Read;
    char chunk[4096];
    while (file.text.size() <= kMaxFileSize) {
        const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, kMaxFileSize + 1 - file.text.size()));
        if (n > 0) {
            file.text.append(chunk, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            file.error = errno;
            file.state = FileState::Unreadable;
            break;
        }
    }
    if (file.state == FileState::Read && file.text.size() > kMaxFileSize)
        file.state = FileState::TooLarge;
    if (file.state != FileState::Read)
        file.text.clear();
    return file;
}

FileContents readFile(const char *path)
{
    const OpenFile open = openSettingsFile(path, O_RDONLY);
    if (open.fd < 0)
        return {open.state, open.error, {}};
    FileContents file = readOpenFile(open.fd);
    ::close(open.fd);
    return file;
}

// The files read in the current lookup series of this thread (see
// win32::ProfileReadBatch), by the path given.
struct ReadBatch {
    int depth = 0;
    std::map<std::string, FileContents> files;
};
thread_local ReadBatch t_batch;

const FileContents &readForLookup(const char *path, FileContents &single)
{
    if (t_batch.depth == 0) {
        single = readFile(path);
        return single;
    }
    auto it = t_batch.files.find(path);
    if (it == t_batch.files.end())
        it = t_batch.files.emplace(path, readFile(path)).first;
    return it->second;
}

// 0 or the errno of the call that failed.
int writeAllAt(int fd, std::string_view data, size_t offset)
{
    while (!data.empty()) {
        const ssize_t n = ::pwrite(fd, data.data(), data.size(), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data.remove_prefix(static_cast<size_t>(n));
        offset += static_cast<size_t>(n);
    }
    return 0;
}

// Writes `text` over the file's `old` contents, in place as the system's
// profile functions do, so that the file keeps its owner, group, mode and
// hard links. Only the bytes from the first change on are written, and the
// file is shortened only once the new text stands. A write that fails (a
// full disk) puts the old bytes back, so the file is not left cut short.
int writeInPlace(int fd, std::string_view old, std::string_view text)
{
    const size_t from =
        static_cast<size_t>(std::mismatch(old.begin(), old.end(), text.begin(), text.end()).first - old.begin());
    int err = writeAllAt(fd, text.substr(from), from);
    if (err == 0 && text.size() < old.size() && ::ftruncate(fd, static_cast<off_t>(text.size())) != 0)
        err = errno;
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (err != 0) {
        // Best effort: what counts is the first error. Shortening first
        // frees what the new text took, so the old bytes fit again.
        if (::ftruncate(fd, static_cast<off_t>(old.size())) == 0)
            (void)writeAllAt(fd, old.substr(from), from);
    }
    return err;
}

// Makes a new file with the text and the usual 0666 less the umask; a file
// that cannot be written whole is taken away again.
int createFile(const std::string &path, std::string_view text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int err = writeAllAt(fd, text, 0);
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        ::unlink(path.c_str());
        return err;
    }
    // Make the new name itself durable; the data already is.
    const int dir = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

} // namespace

namespace win32 {

std::optional<std::string_view> FindProfileValue(std::string_view text, std::string_view section, std::string_view key)
{
    const SectionScan scan = scanSection(text, section, key);
    if (!scan.found)
        return std::nullopt;
    std::string_view value = trim(text.substr(scan.valueBegin, scan.valueEnd - scan.valueBegin));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

UINT ProfileValueToInt(std::string_view value)
{
    size_t i = 0;
    while (i < value.size() && (kBlanks.find(value[i]) != std::string_view::npos || value[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    UINT base = 10;
    if (i + 1 < value.size() && value[i] == '0') {
        switch (value[i + 1]) {
        case 'x':
        case 'X':
            base = 16;
            break;
        case 'o':
        case 'O':
            base = 8;
            break;
        case 'b':
        case 'B':
            base = 2;
            break;
        default:
            break;
        }
        if (base != 10)
            i += 2;
    }
    UINT result = 0;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        UINT digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<UINT>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<UINT>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<UINT>(c - 'A' + 10);
        else
            break;
        if (digit >= base)
            break;
        result = result * base + digit; // wraps modulo 2^32, as the system's does
    }
    return negative ? 0u - result : result;
}

std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value)
{
    const SectionScan scan = scanSection(text, section, key);
    if (scan.found) {
        std::string result(text.substr(0, scan.valueBegin));
        result += value;
        result += text.substr(scan.valueEnd);
        return result;
    }

    const std::string_view eol = lineEnding(text);
    std::string newKey(key);
    newKey += '=';
    newKey += value;
    newKey += eol;
    if (!scan.lastEntry) {
        std::string result(text);
        if (!result.empty() && result.back() != '\n')
            result += eol;
        result += '[';
        result += section;
        result += ']';
        result += eol;
        return result + newKey;
    }
    // New keys follow the section's last entry, so that blank lines and
    // comments before the next section stay where they are.
    const size_t insertAt = scan.lastEntry->next;
    std::string result(text.substr(0, insertAt));
    if (insertAt == 0 || text[insertAt - 1] != '\n')
        result += eol;
    result += newKey;
    result += text.substr(insertAt);
    return result;
}

} // namespace win32

namespace {

std::optional<std::string_view> lookUp(LPCSTR section, LPCSTR key, LPCSTR path, FileContents &single)
{
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    const FileContents &file = readForLookup(path, single);
    switch (file.state) {
    case FileState::Read:
        return win32::FindProfileValue(file.text, section, key);
    case FileState::Unreadable:
        SetLastError(errorFromErrno(file.error, ERROR_FILE_NOT_FOUND));
        return std::nullopt;
    default:
        // Anything but a regular file of a sensible size reads as no file.
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
}

} // namespace

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName)
{
    if (lpReturnedString == nullptr || nSize == 0)
        return 0;
    if (lpAppName == nullptr || lpKeyName == nullptr) {
        lpReturnedString[0] = '\0';
        if (nSize > 1)
            lpReturnedString[1] = '\0';
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    FileContents single;
    std::string_view result;
    if (const auto value = lookUp(lpAppName, lpKeyName, lpFileName, single)) {
        result = *value;
    } else {
        result = lpDefault != nullptr ? lpDefault : "";
        const size_t last = result.find_last_not_of(" \t");
        result = result.substr(0, last == std::string_view::npos ? 0 : last + 1);
    }
    const size_t copied = std::min<size_t>(result.size(), nSize - 1);
    if (copied > 0)
        std::memcpy(lpReturnedString, result.data(), copied);
    lpReturnedString[copied] = '\0';
    return static_cast<DWORD>(copied);
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName)
{
    if (lpAppName == nullptr || lpKeyName == nullptr)
        return static_cast<UINT>(nDefault);
    FileContents single;
    const auto value = lookUp(lpAppName, lpKeyName, lpFileName, single);
    if (!value || value->empty())
        return static_cast<UINT>(nDefault);
    return win32::ProfileValueToInt(*value);
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName)
{
    if (lpAppName == nullptr || lpFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lpKeyName == nullptr || lpString == nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (hasLineBreak(lpAppName) || hasLineBreak(lpKeyName) || hasLineBreak(lpString)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    // Reads of a lookup series that is running see the new contents.
    t_batch.files.clear();

    // Two tries: a file that appears between the look and the making of a
    // new one is then written in place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const OpenFile file = openSettingsFile(lpFileName, O_RDWR);
        switch (file.state) {
        case FileState::Read:
            break;
        case FileState::Missing: {
            const std::string text = win32::SetProfileValue({}, lpAppName, lpKeyName, lpString);
            if (text.size() > kMaxFileSize) {
                SetLastError(ERROR_FILE_TOO_LARGE);
                return FALSE;
            }
            const int err = createFile(file.path, text);
            if (err == EEXIST)
                continue;
            if (err != 0) {
                SetLastError(errorFromErrno(err, ERROR_PATH_NOT_FOUND));
                return FALSE;
            }
            return TRUE;
        }
        case FileState::NotAFile:
            // A folder, FIFO or device of that name is left as it is.
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        case FileState::TooLarge:
            SetLastError(ERROR_FILE_TOO_LARGE);
            return FALSE;
        case FileState::Unreadable:
            SetLastError(errorFromErrno(file.error, ERROR_FILE_NOT_FOUND));
            return FALSE;
        }
        const FileContents old = readOpenFile(file.fd);
        int err = old.state == FileState::TooLarge ? EFBIG : old.error;
        // A file without any write permission is read-only, as the read-only
        // attribute makes a file on Windows, also for an administrator.
        if (err == 0 && (file.st.st_mode & 0222) == 0)
            err = EACCES;
        std::string updated;
        if (err == 0)
            updated = win32::SetProfileValue(old.text, lpAppName, lpKeyName, lpString);
        // Past the bound the file would read as no file from then on.
        if (err == 0 && updated.size() > kMaxFileSize)
            err = EFBIG;
        if (err == 0 && updated != old.text)
            err = writeInPlace(file.fd, old.text, updated);
        if (::close(file.fd) != 0 && err == 0)
            err = errno;
        if (err != 0) {
            SetLastError(errorFromErrno(err, ERROR_FILE_NOT_FOUND));
            return FALSE;
        }
        return TRUE;
    }
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
}

namespace win32 {

ProfileReadBatch::ProfileReadBatch() { ++t_batch.depth; }

ProfileReadBatch::~ProfileReadBatch()
{
    if (--t_batch.depth == 0)
        t_batch.files.clear();
}

} // namespace win32
