// Private-profile (ini) files with the Windows semantics the settings code
// relies on.
//
// A file is a sequence of lines ending in LF or CR LF. A line whose first
// non-blank character is '[' opens a section, named by what stands up to the
// next ']'; a line holding '=' inside a section is a key, named by what stands
// before its first '='; a line starting with ';' is a comment. Section and
// key names compare without regard to ASCII case. Names and values are
// trimmed of surrounding blanks; a value wrapped in one pair of matching
// quotes (' or ") loses them. Where a section or a key appears twice, the
// first one counts, for reading and for writing.
//
// Files are 8-bit text: bytes outside ASCII pass through unchanged, so UTF-8
// names and values work, but only ASCII letters fold case.
//
// Only a regular file of at most 1 MiB is a settings file: a folder, a
// FIFO, a device or a larger file reads as no file, and is not written.
// Symbolic links are followed where the kernel would follow them with its
// protection of shared folders on: in a sticky, world-writable folder only
// a link of the program's user or of the folder's owner; a name that leads
// through another link reads as no file and is not written.
#pragma once

#include "win32/types.h"

#define ERROR_DISK_FULL 112u
#define ERROR_FILE_TOO_LARGE 223u

#include <optional>
#include <string>
#include <string_view>

// Copies the value of lpKeyName in lpAppName into lpReturnedString, or
// lpDefault (NULL counts as "", trailing blanks dropped) when the file, the
// section or the key is missing. At most nSize - 1 characters are copied and
// a NUL always follows them; the result is the number copied. Listing the
// sections or keys (a NULL lpAppName or lpKeyName) is not supported: the
// buffer is left empty and the result is 0.
DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName);

// The integer of the key's value, or nDefault when the file, the section or
// the key is missing or the value is empty. The conversion is the system's
// (see win32::ProfileValueToInt): leading digits count, the rest is ignored,
// so "12abc" gives 12 and "abc" gives 0.
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);

// Sets the key's value to lpString. The first write creates the file and
// the section; an existing key keeps its line, with only the value replaced;
// a new key goes after the last entry of its section. Every other byte of
// the file stays as it was. The file is written in place, so it keeps its
// owner, group, mode and hard links; a write that fails midway puts the old
// bytes back. A path that is a symbolic link is followed (see above), and
// the file it leads to is written, not the link. Something other than a
// regular file at the path, or a link not followed, fails with
// ERROR_ACCESS_DENIED; a file over the bound, or a write that would take it
// past the bound, fails with ERROR_FILE_TOO_LARGE and leaves it alone.
// Deleting (a NULL lpKeyName or lpString) is not supported and fails with
// ERROR_NOT_SUPPORTED; a name or value holding a line break fails with
// ERROR_INVALID_PARAMETER, since it would change the file's structure.
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);

namespace win32 {

// A series of lookups: while one lives, the reads of its thread take each
// file once, at its first lookup, instead of once per key (the program reads
// 221 keys at start). A write through WritePrivateProfileStringA on the
// thread drops what was taken, so later lookups see it.
class ProfileReadBatch {
public:
    ProfileReadBatch();
    ~ProfileReadBatch();
    ProfileReadBatch(const ProfileReadBatch &) = delete;
    ProfileReadBatch &operator=(const ProfileReadBatch &) = delete;
};

// The text operations beneath the file functions, over a file's bytes.

// The key's value as GetPrivateProfileStringA returns it (trimmed, outer
// quotes removed), or nullopt when the section or the key is missing.
std::optional<std::string_view> FindProfileValue(std::string_view text, std::string_view section, std::string_view key);

// The system's conversion of a value to an integer: blanks skipped, an
// optional sign, an optional base prefix (0x hexadecimal, 0o octal, 0b
// binary), then the digits of that base up to the first other character,
// modulo 2^32. A negative number comes back in two's complement.
UINT ProfileValueToInt(std::string_view value);

// The text with the key's value set, as WritePrivateProfileStringA writes
// it. The names and the value must not hold line breaks.
std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value);

} // namespace win32
