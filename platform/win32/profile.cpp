#include "win32/profile.h"

#include "win32/error.h"

#include <algorithm>
#include <atomic>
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
    default:
        return ERROR_GEN_FAILURE;
    }
}

enum class FileState {
    Read,       // text holds the file
    Missing,    // nothing of that name
    NotAFile,   // a folder, FIFO, device or socket
    TooLarge,   // more than kMaxFileSize bytes
    Unreadable, // error holds the errno
};

struct FileContents {
    FileState state = FileState::Missing;
    int error = 0;
    std::string text;
    mode_t mode = 0;
};

// Settings files hold a few lines. The bound keeps a huge file, or a link
// to an endless device, from taking the program's memory and time.
constexpr size_t kMaxFileSize = 1024 * 1024;

FileContents readFile(const char *path)
{
    FileContents file;
    // Only a regular file is opened: opening a FIFO would block, and
    // opening a device can have effects of its own.
    struct stat st {};
    if (::stat(path, &st) != 0) {
        file.error = errno;
        file.state = errno == ENOENT ? FileState::Missing : FileState::Unreadable;
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        file.state = FileState::NotAFile;
        return file;
    }
    // Non-blocking, in case the name has meanwhile become a FIFO.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        file.state = errno == ENOENT ? FileState::Missing : FileState::Unreadable;
        return file;
    }
    file.state = FileState::Read;
    if (::fstat(fd, &st) != 0) {
        file.error = errno;
        file.state = FileState::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        file.state = FileState::NotAFile;
    } else if (static_cast<size_t>(st.st_size) > kMaxFileSize) {
        file.state = FileState::TooLarge;
    }
    if (file.state != FileState::Read) {
        ::close(fd);
        return file;
    }
    file.mode = st.st_mode;
    char chunk[4096];
    // One byte past the bound tells a file that grew since fstat.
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
    ::close(fd);
    if (file.state == FileState::Read && file.text.size() > kMaxFileSize)
        file.state = FileState::TooLarge;
    if (file.state != FileState::Read)
        file.text.clear();
    return file;
}

// The file a path names once its symbolic links are followed, so that a
// settings file kept elsewhere through a link is updated there, and the
// link stays. The target need not exist. Empty (errno ELOOP) for a loop.
std::string followLinks(std::string path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size())
            continue; // changed meanwhile: look again
        target.resize(static_cast<size_t>(n));
        if (target.empty() || target[0] != '/') {
            const size_t slash = path.rfind('/');
            target = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
        path = target;
    }
    errno = ELOOP;
    return {};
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

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string directoryOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes a complete new copy beside the file and renames it over the file,
// so that readers and a crash see either the old or the new contents, never
// a part. `mode` is the old file's mode, or 0 for a new file (which then gets
// the usual 0666 less the umask).
int replaceFile(const std::string &path, std::string_view text, mode_t mode)
{
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;

    int err = 0;
    if (mode != 0 && ::fchmod(fd, mode & 07777) != 0)
        err = errno;
    if (err == 0 && !writeAll(fd, text))
        err = errno;
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return err;
    }
    // Make the rename itself durable; the data already is.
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

    const std::string path = followLinks(lpFileName);
    if (path.empty()) {
        SetLastError(errorFromErrno(errno, ERROR_PATH_NOT_FOUND));
        return FALSE;
    }
    const FileContents old = readFile(path.c_str());
    switch (old.state) {
    case FileState::Read:
    case FileState::Missing:
        break;
    case FileState::NotAFile:
        // A folder, FIFO or device of that name is left as it is.
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    case FileState::TooLarge:
        SetLastError(ERROR_FILE_TOO_LARGE);
        return FALSE;
    case FileState::Unreadable:
        SetLastError(errorFromErrno(old.error, ERROR_FILE_NOT_FOUND));
        return FALSE;
    }
    const bool existed = old.state == FileState::Read;
    // A file without any write permission is read-only, as the read-only
    // attribute makes a file on Windows, also for an administrator; the
    // rename below would otherwise replace it regardless.
    if (existed && ((old.mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }

    const std::string updated = win32::SetProfileValue(old.text, lpAppName, lpKeyName, lpString);
    if (existed && updated == old.text)
        return TRUE;
    if (const int err = replaceFile(path, updated, existed ? old.mode : 0); err != 0) {
        SetLastError(errorFromErrno(err, ERROR_PATH_NOT_FOUND));
        return FALSE;
    }
    return TRUE;
}

namespace win32 {

ProfileReadBatch::ProfileReadBatch() { ++t_batch.depth; }

ProfileReadBatch::~ProfileReadBatch()
{
    if (--t_batch.depth == 0)
        t_batch.files.clear();
}

} // namespace win32
