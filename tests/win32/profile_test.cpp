/*
 * Drives GetPrivateProfileIntA, GetPrivateProfileStringA and WritePrivateProfileStringA against
 * real files in a temporary folder, checking that reads parse as on Windows and that writes change
 * only the value's bytes. The ProfileFile fixture gives each test a fresh folder and file path,
 * with helpers to put bytes, read them back and list the folder. Table-driven suites derive from
 * it through WithParamInterface and are named by CaseName. Further tests cover missing, special,
 * oversized, linked, read-only and other users' files, writes that fail, the one-megabyte bound,
 * and a ProfileReadBatch series that opens the file once.
 */
#include "largesettings.h"
#include "opencounter.h"
#include "win32/error.h"
#include "win32/profile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "profile-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // Only the path is set: no file exists until a test puts bytes or a write makes one.
        m_path = (m_dir / "DRQ.ini").string();
    }
    void TearDown() override
    {
        std::error_code ec;
        // Owner rights are put back on whatever the path has become before the folder goes; both
        // calls take an error_code so a missing or odd path does not throw from TearDown.
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }

    // Binary mode keeps CR LF and other bytes exactly; the temporary stream is flushed and closed
    // at the end of the statement, before the call under test runs.
    void put(const std::string &bytes) const { std::ofstream(m_path, std::ios::binary) << bytes; }
    std::string contents() const
    {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream out;
        // Streaming the whole rdbuf gives the file's bytes unchanged; a file that cannot be opened
        // gives an empty string.
        out << in.rdbuf();
        return out.str();
    }
    std::vector<std::string> dirEntries() const
    {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(m_dir))
            names.push_back(e.path().filename().string());
        return names;
    }

    fs::path m_dir;
    std::string m_path;
};

// Test names from the cases' descriptions.
struct CaseName {
    template <typename Info>
    std::string operator()(const Info &info) const
    {
        // gtest takes only letters, digits and underscores in a test name, so "beyond a byte"
        // becomes beyond_a_byte.
        std::string n = info.param.name;
        for (char &c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    }
};
// Passed as the name generator to every INSTANTIATE_TEST_SUITE_P below.
constexpr CaseName caseName;

// Failures name the case instead of dumping its bytes.
template <typename Case>
void printCase(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// --- integers ---------------------------------------------------------------

struct IntCase {
    const char *name;
    const char *file;
    const char *key;
    // What the call must return; the test passes 77 as the default, so rows expecting 77 describe
    // a key that must not be found.
    UINT expected;
};

// Results are UINT: "-1" reads as 0xFFFFFFFF, and 4294967298 is 2^32 + 2, so modulo 2^32 it reads
// as 2.
const IntCase kIntCases[] = {
    {"one", "[Section]\nLanguage=1\n", "Language", 1},
    {"beyond a byte", "[Section]\nLanguage=258\n", "Language", 258},
    {"three", "[Section]\nLanguage=3\n", "Language", 3},
    {"digits then letters", "[Section]\nLanguage=12abc\n", "Language", 12},
    {"no leading digits", "[Section]\nLanguage=abc\n", "Language", 0},
    {"empty value", "[Section]\nLanguage=\n", "Language", 77},
    {"missing key", "[Section]\nOther=5\n", "Language", 77},
    {"blanks around", "[Section]\n  Language \t=   5  \n", "Language", 5},
    {"names ignore case", "[SECTION]\nlanguage=4\n", "Language", 4},
    {"CRLF lines", "[Section]\r\nLanguage=2\r\nwave1=850\r\n", "Language", 2},
    {"CRLF last key", "[Section]\r\nLanguage=2\r\nwave1=850\r\n", "wave1", 850},
    {"no final line break", "[Section]\nwave1=1310", "wave1", 1310},
    {"quoted", "[Section]\nLanguage=\"9\"\n", "Language", 9},
    {"plus sign", "[Section]\nLanguage=+6\n", "Language", 6},
    {"negative wraps", "[Section]\nLanguage=-1\n", "Language", 0xFFFFFFFFu},
    {"hexadecimal prefix", "[Section]\nLanguage=0x10\n", "Language", 16},
    {"wraps modulo 2^32", "[Section]\nLanguage=4294967298\n", "Language", 2},
    {"key of another section", "[Other]\nLanguage=1\n[Section]\n", "Language", 77},
    {"key before any section", "Language=1\n[Section]\n", "Language", 77},
    {"comment is no key", "[Section]\n;Language=1\n", "Language", 77},
    {"first duplicate key wins", "[Section]\nLanguage=1\nLanguage=2\n", "Language", 1},
    {"first duplicate section wins", "[Section]\nx=1\n[Other]\n[Section]\nLanguage=2\n", "Language", 77},
    {"name is not a prefix", "[Section]\nwave22=1550\nwave2=1310\n", "wave2", 1310},
    {"section header blanks", "[ Section ]  \nLanguage=1\n", "Language", 1},
};

// gtest finds this PrintTo by argument-dependent lookup whenever it prints a parameter, as in a
// failure message.
void PrintTo(const IntCase &c, std::ostream *os) { printCase(c, os); }

// Inheriting both gives each parameterised test the fixture's temporary file as well as
// GetParam().
class ProfileInt : public ProfileFile, public ::testing::WithParamInterface<IntCase> {};

TEST_P(ProfileInt, ReadsAsWindowsDoes)
{
    put(GetParam().file);
    // The section is always "Section"; a row picks only the file's text and the key.
    EXPECT_EQ(GetPrivateProfileIntA("Section", GetParam().key, 77, m_path.c_str()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileInt, ::testing::ValuesIn(kIntCases), caseName);

TEST_F(ProfileFile, MissingFileGivesDefaultAndFileNotFound)
{
    SetLastError(0);
    EXPECT_EQ(GetPrivateProfileIntA("Section", "Language", 0, m_path.c_str()), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A negative default comes back as its UINT bit pattern, as with the "-1" row of the table.
    EXPECT_EQ(GetPrivateProfileIntA("Section", "Language", -3, m_path.c_str()), static_cast<UINT>(-3));
    EXPECT_FALSE(fs::exists(m_path)); // reading never creates the file
}

// Every wavelength key is told apart from the others (wave2, wave22, wave220).
TEST_F(ProfileFile, ReadsAllWavelengthKeys)
{
    std::string file = "[Section]\nLanguage=1\n";
    for (int i = 220; i >= 1; --i) // reverse order: a lookup must not depend on it
        file += "wave" + std::to_string(i) + "=" + std::to_string(1000 + i) + "\n";
    put(file);
    // Each key must give 1000 + its number, so wave2 gives 1002 and never wave22's 1022 or
    // wave220's 1220.
    for (int i = 1; i <= 220; ++i) {
        const std::string key = "wave" + std::to_string(i);
        ASSERT_EQ(GetPrivateProfileIntA("Section", key.c_str(), 0, m_path.c_str()), UINT(1000 + i)) << key;
    }
    // wave221 lies past the written range and gives the default 0.
    EXPECT_EQ(GetPrivateProfileIntA("Section", "wave221", 0, m_path.c_str()), 0u);
}

// --- strings ----------------------------------------------------------------

struct StringCase {
    const char *name;
    const char *file;
    const char *defaultText;
    // The buffer size passed to the call; rows vary it to check cutting at size - 1.
    DWORD size;
    // The text the buffer must hold; its length is also the expected return value.
    std::string expected;
};

// Section and key are fixed as Section1 and Item; quotes go only when the value begins and ends
// with the same kind, so "x' stays whole and ""x"" loses only the outer pair.
const StringCase kStringCases[] = {
    {"digit", "[Section1]\nItem=1\n", "", 80, "1"},
    {"inner blanks kept", "[Section1]\nItem=  hello  world \t\n", "", 80, "hello  world"},
    {"double quotes keep blanks", "[Section1]\nItem=\"  spaced \"\n", "", 80, "  spaced "},
    {"single quotes", "[Section1]\nItem='x'\n", "", 80, "x"},
    {"unmatched quotes stay", "[Section1]\nItem=\"x'\n", "", 80, "\"x'"},
    {"doubled quotes keep one pair", "[Section1]\nItem=\"\"x\"\"\n", "", 80, "\"x\""},
    {"equals sign in value", "[Section1]\nItem=a=b\n", "", 80, "a=b"},
    {"UTF-8 passes through", "[Section1]\nItem=中文\n", "", 80, "中文"},
    {"present but empty", "[Section1]\nItem=\n", "dflt", 80, ""},
    {"missing gives default", "[Section1]\n", "dflt", 80, "dflt"},
    {"default loses trailing blanks", "[Section1]\n", "dflt  \t", 80, "dflt"},
    {"truncated to size - 1", "[Section1]\nItem=abcdef\n", "", 4, "abc"},
    {"exact fit", "[Section1]\nItem=abc\n", "", 4, "abc"},
    {"default truncated", "", "abcdef", 3, "ab"},
    {"size one", "[Section1]\nItem=abc\n", "", 1, ""},
    {"CR LF", "[Section1]\r\nItem=12\r\n", "", 80, "12"},
};

void PrintTo(const StringCase &c, std::ostream *os) { printCase(c, os); }

class ProfileString : public ProfileFile, public ::testing::WithParamInterface<StringCase> {};

TEST_P(ProfileString, CopiesAsWindowsDoes)
{
    const StringCase &c = GetParam();
    put(c.file);
    // 100 bytes, so even the largest size used, 80, leaves bytes past it to check.
    char buffer[100];
    std::memset(buffer, '#', sizeof buffer);
    const DWORD n = GetPrivateProfileStringA("Section1", "Item", c.defaultText, buffer, c.size, m_path.c_str());
    EXPECT_EQ(n, c.expected.size());
    EXPECT_EQ(std::string(buffer, n), c.expected);
    // The terminator follows the copied text even when it was cut: size 4 and "abcdef" give "abc"
    // with the NUL at index 3.
    EXPECT_EQ(buffer[n], '\0');
    EXPECT_EQ(buffer[c.size], '#'); // nothing written past the buffer's size
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileString, ::testing::ValuesIn(kStringCases), caseName);

TEST_F(ProfileFile, StringFromMissingFileIsTheDefault)
{
    // Filled with text first, so the empty results show that the call wrote the NUL.
    char buffer[80] = "junk";
    EXPECT_EQ(GetPrivateProfileStringA("Section1", "Item", "", buffer, 80, m_path.c_str()), 0u);
    EXPECT_STREQ(buffer, "");
    // A null default reads like an empty one.
    EXPECT_EQ(GetPrivateProfileStringA("Section1", "Item", nullptr, buffer, 80, m_path.c_str()), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(GetPrivateProfileStringA("Section1", "Item", "2", buffer, 80, m_path.c_str()), 1u);
    EXPECT_STREQ(buffer, "2");
}

// --- writing ----------------------------------------------------------------

struct WriteCase {
    const char *name;
    std::string before;
    const char *section;
    const char *key;
    const char *value;
    // The exact bytes the file must hold after the write, compared whole so any change outside the
    // value fails.
    std::string after;
};

// Rows expect added lines to take the file's own line ending, trailing blanks after a replaced
// value to go, and a new key to go straight after the section's last entry, before blank lines or
// comments.
const WriteCase kWriteCases[] = {
    {"new section at the end", "; my settings\n\n[Other]\nx=1\n", "Section", "Language", "2",
     "; my settings\n\n[Other]\nx=1\n[Section]\nLanguage=2\n"},
    {"new section after an unterminated line", "[Other]\nx=1", "Section", "Language", "0",
     "[Other]\nx=1\n[Section]\nLanguage=0\n"},
    {"empty file", "", "Section", "Language", "1", "[Section]\nLanguage=1\n"},
    {"value replaced in place, all else kept",
     "; comment\n[Other]\nLanguage=9\n\n[Section]\n; languages\nLanguage=1\nwave1=850\n\n[Tail]\nk=v\n", "Section",
     "Language", "2",
     "; comment\n[Other]\nLanguage=9\n\n[Section]\n; languages\nLanguage=2\nwave1=850\n\n[Tail]\nk=v\n"},
    {"spacing before the value kept", "[Section]\nLanguage = 1   \nx=1\n", "Section", "Language", "0",
     "[Section]\nLanguage = 0\nx=1\n"},
    {"names matched without case, spelling kept", "[SECTION]\nlanguage=1\n", "Section", "Language", "2",
     "[SECTION]\nlanguage=2\n"},
    {"new key after the section's last entry", "[Section]\nwave1=850\n\n; next\n[Other]\nx=1\n", "Section", "Language",
     "1", "[Section]\nwave1=850\nLanguage=1\n\n; next\n[Other]\nx=1\n"},
    {"new key right after an empty section's header", "[Section]\n\n[Other]\n", "Section", "Language", "1",
     "[Section]\nLanguage=1\n\n[Other]\n"},
    {"new key after an unterminated last line", "[Section]\nwave1=850", "Section", "Language", "1",
     "[Section]\nwave1=850\nLanguage=1\n"},
    {"CR LF file keeps CR LF", "[Other]\r\nx=1\r\n[Section]\r\nwave1=850\r\n", "Section", "Language", "1",
     "[Other]\r\nx=1\r\n[Section]\r\nwave1=850\r\nLanguage=1\r\n"},
    {"CR LF value replaced", "[Section]\r\nLanguage=1\r\n", "Section", "Language", "-3",
     "[Section]\r\nLanguage=-3\r\n"},
    {"first duplicate written", "[Section]\nLanguage=1\nLanguage=2\n[Section]\nLanguage=3\n", "Section", "Language",
     "0", "[Section]\nLanguage=0\nLanguage=2\n[Section]\nLanguage=3\n"},
    {"other bytes kept", std::string("[Section]\n备注=中文\n\xff\x01 odd line\nLanguage=1\n"), "Section", "Language",
     "2", std::string("[Section]\n备注=中文\n\xff\x01 odd line\nLanguage=2\n")},
    {"same value leaves the bytes", "[Section]\nLanguage=1\n;end", "Section", "Language", "1",
     "[Section]\nLanguage=1\n;end"},
};

void PrintTo(const WriteCase &c, std::ostream *os) { printCase(c, os); }

class ProfileWrite : public ProfileFile, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyTheValue)
{
    const WriteCase &c = GetParam();
    put(c.before);
    // The file is always put first, so every row writes into an existing file.
    ASSERT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, m_path.c_str()));
    EXPECT_EQ(contents(), c.after);
    char buffer[80];
    // Reading back through the string call checks that the written line parses to the value
    // written.
    GetPrivateProfileStringA(c.section, c.key, "", buffer, sizeof buffer, m_path.c_str());
    EXPECT_STREQ(buffer, c.value);
    // A second write of the same value changes nothing.
    ASSERT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, m_path.c_str()));
    // The same expected bytes after a repeat show the writer neither appends nor reformats.
    EXPECT_EQ(contents(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWrite, ::testing::ValuesIn(kWriteCases), caseName);

TEST_F(ProfileFile, FirstWriteCreatesTheFile)
{
    ASSERT_FALSE(fs::exists(m_path));
    ASSERT_TRUE(WritePrivateProfileStringA("Section", "Language", "0", m_path.c_str()));
    EXPECT_EQ(contents(), "[Section]\nLanguage=0\n");
    ASSERT_TRUE(WritePrivateProfileStringA("Section", "Language", "1", m_path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Section", "Language", "2", m_path.c_str()));
    EXPECT_EQ(contents(), "[Section]\nLanguage=2\n");
    EXPECT_EQ(GetPrivateProfileIntA("Section", "Language", 0, m_path.c_str()), 2u);
    EXPECT_EQ(dirEntries(), std::vector<std::string>{"DRQ.ini"}); // no temporary file left
}

TEST_F(ProfileFile, RewriteKeepsThePermissions)
{
    put("[Section]\nLanguage=1\n");
    // Owner read and write plus group read, mode 0640, must still be the mode after the write.
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WritePrivateProfileStringA("Section", "Language", "0", m_path.c_str()));
    EXPECT_EQ(fs::status(m_path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ProfileFile, FailedWritesLeaveEverythingAsItWas)
{
    // A file in a folder that does not exist cannot be made, giving ERROR_PATH_NOT_FOUND.
    const std::string missingDir = (m_dir / "no-such-dir" / "DRQ.ini").string();
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("Section", "Language", "1", missingDir.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    const std::string before = "[Section]\nLanguage=1\n";
    put(before);
    // A line break in the value or key would add a line, here a section header, so both are
    // refused before the file is touched.
    EXPECT_FALSE(WritePrivateProfileStringA("Section", "Language", "1\n[Evil]", m_path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(WritePrivateProfileStringA("Section", "Lang\nuage", "1", m_path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A null key or value, the deleting forms of the call, is refused with ERROR_NOT_SUPPORTED.
    EXPECT_FALSE(WritePrivateProfileStringA("Section", nullptr, nullptr, m_path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(WritePrivateProfileStringA("Section", "Language", nullptr, m_path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(contents(), before);

    // A read-only file stays read-only, for root as well.
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Root may open a read-only file for writing, so this holds as root only if the write checks
    // the mode bits itself.
    EXPECT_FALSE(WritePrivateProfileStringA("Section", "Language", "2", m_path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(dirEntries(), std::vector<std::string>{"DRQ.ini"});
}

// Anything but a regular file of at most 1 MiB reads as no file and is left
// as it is by a write: reading a FIFO would block, a link to /dev/zero
// would never end.
TEST_F(ProfileFile, OnlyARegularFileOfSensibleSizeIsASettingsFile)
{
    // One comment line of 1 MiB takes the file past the bound while the key stays readable at the
    // top.
    const std::string oversized = "[Section]\nLanguage=2\n;" + std::string(1024 * 1024, 'x') + "\n";
    struct Case {
        const char *what;
        std::function<void()> make;
        // Checked afterwards: the object must be as it was made.
        std::function<bool()> unchanged;
        // ERROR_FILE_TOO_LARGE for the oversized file, ERROR_ACCESS_DENIED for the others.
        DWORD writeError;
    };
    const Case cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(m_path.c_str(), 0600), 0); }, [&] { return fs::is_fifo(m_path); },
         ERROR_ACCESS_DENIED},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", m_path); },
         [&] { return fs::is_symlink(m_path) && fs::read_symlink(m_path) == "/dev/zero"; }, ERROR_ACCESS_DENIED},
        {"folder", [&] { fs::create_directory(m_path); }, [&] { return fs::is_directory(m_path); },
         ERROR_ACCESS_DENIED},
        {"oversized file", [&] { put(oversized); }, [&] { return contents() == oversized; }, ERROR_FILE_TOO_LARGE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all clears whatever the previous case left at the path, be it FIFO, link or
        // folder.
        fs::remove_all(m_path);
        c.make();
        SetLastError(0);
        // Each kind reads as a missing file: the default and ERROR_FILE_NOT_FOUND.
        EXPECT_EQ(GetPrivateProfileIntA("Section", "Language", 7, m_path.c_str()), 7u);
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
        char text[8];
        // The default "x" is copied and its length, 1, returned.
        EXPECT_EQ(GetPrivateProfileStringA("Section1", "Item", "x", text, sizeof text, m_path.c_str()), 1u);
        EXPECT_STREQ(text, "x");
        EXPECT_FALSE(WritePrivateProfileStringA("Section", "Language", "1", m_path.c_str()));
        EXPECT_EQ(GetLastError(), c.writeError);
        EXPECT_TRUE(c.unchanged());
    }
}

TEST_F(ProfileFile, ASettingsFileThatIsALinkIsUpdatedThroughIt)
{
    const fs::path elsewhere = m_dir / "elsewhere";
    fs::create_directory(elsewhere);
    std::ofstream(elsewhere / "kept.ini") << "; mine\n[Section]\nLanguage=0\n";
    fs::create_symlink(elsewhere / "kept.ini", m_path);
    ASSERT_TRUE(WritePrivateProfileStringA("Section", "Language", "2", m_path.c_str()));
    // The write went through the link: the link is still a link and its target holds the new
    // value.
    EXPECT_TRUE(fs::is_symlink(m_path));
    EXPECT_EQ(contents(), "; mine\n[Section]\nLanguage=2\n");
    EXPECT_EQ(GetPrivateProfileIntA("Section", "Language", 0, m_path.c_str()), 2u);

    // A relative link to a file not there yet: the first write makes it.
    fs::remove(m_path);
    // A relative link target is resolved from the link's own folder, m_dir, so the file must
    // appear at m_dir/elsewhere/new.ini.
    fs::create_symlink("elsewhere/new.ini", m_path);
    ASSERT_TRUE(WritePrivateProfileStringA("Section1", "Item", "1", m_path.c_str()));
    EXPECT_TRUE(fs::is_symlink(m_path));
    EXPECT_EQ(contents(), "[Section1]\nItem=1\n");
    EXPECT_TRUE(fs::exists(elsewhere / "new.ini"));

    // A link to itself leads nowhere.
    fs::remove(m_path);
    // A link naming itself loops; the write fails with ERROR_PATH_NOT_FOUND and the link stays.
    fs::create_symlink(m_path, m_path);
    EXPECT_FALSE(WritePrivateProfileStringA("Section1", "Item", "1", m_path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(fs::is_symlink(m_path));
}

// Files of other users need root to make; CI runs as root.
constexpr const char *kNeedsRoot = "needs root to make files of other users";
// Numeric ids passed straight to chown and lchown; no account with these ids is needed.
constexpr uid_t kOtherUser = 1234;
constexpr uid_t kThirdUser = 1235;

// As on Windows, where the profile functions write the file in place: an
// administrator's write leaves another user's file that user's, and every
// name of the file sees the new contents.
TEST_F(ProfileFile, AWriteKeepsTheFilesOwnerModeAndHardLinks)
{
    // Giving a file to another user needs root; without it the test is skipped, not failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    put("[Section]\nLanguage=1\n");
    ASSERT_EQ(::chown(m_path.c_str(), kOtherUser, kThirdUser), 0);
    // 0604 gives others read access; the exact mode must survive each write.
    ASSERT_EQ(::chmod(m_path.c_str(), 0604), 0);
    const fs::path second = m_dir / "second name.ini";
    // The second hard link sees the new bytes only if the write changes the same inode instead of
    // putting a new file under the name.
    ASSERT_EQ(::link(m_path.c_str(), second.c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(m_path.c_str(), &before), 0);

    for (const char *value : {"22", "3", "0x10"}) { // longer, shorter, longer again
        SCOPED_TRACE(value);
        ASSERT_TRUE(WritePrivateProfileStringA("Section", "Language", value, m_path.c_str()));
        const std::string expected = std::string("[Section]\nLanguage=") + value + "\n";
        EXPECT_EQ(contents(), expected);
        std::ifstream in(second, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
        struct stat after {};
        ASSERT_EQ(::stat(m_path.c_str(), &after), 0);
        // Same inode number: the file was rewritten in place.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, kOtherUser);
        EXPECT_EQ(after.st_gid, kThirdUser);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // Still two names for the one inode.
        EXPECT_EQ(after.st_nlink, 2u);
    }
}

// A write that stops midway (here at the file-size limit, as on a full
// disk) leaves the old contents, not a part of the new ones.
TEST_F(ProfileFile, AWriteThatFailsMidwayLeavesTheOldContents)
{
    const std::string before = "[Section]\nLanguage=1\nwave1=850\n";
    put(before);
    struct Limit {
        rlimit old{};
        // SIGXFSZ is ignored so going past the limit makes the write fail instead of ending the
        // process; this initialiser runs before the constructor body lowers the limit.
        void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        explicit Limit(rlim_t bytes)
        {
            ::getrlimit(RLIMIT_FSIZE, &old);
            // Only the soft limit is lowered; the hard limit stays, so the destructor can raise it
            // back.
            const rlimit limit{bytes, old.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Limit and handler are restored as the block ends, before the file is read back.
        ~Limit()
        {
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        }
    };
    {
        const Limit limit(before.size() + 4); // room for a part of the new text
        SetLastError(0);
        // "[Section]\nLanguage=1\nwave1=850\n" is 31 bytes, the limit 35; the new text would be
        // 39, so the write stops partway.
        EXPECT_FALSE(WritePrivateProfileStringA("Section", "Language", "123456789", m_path.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
    }
    // The old 31 bytes, not the first 35 bytes of the new text.
    EXPECT_EQ(contents(), before);
}

// Who may lead the program along a symbolic link: the kernel's rule for
// sticky, world-writable folders (fs.protected_symlinks), whether or not the
// system has it on. Each hop is a link in a folder of its own, leading to
// the next hop, the last to a file of root's.
struct Hop {
    // Mode of the folder holding this hop's link, sticky bit included: 01777 is sticky and
    // writable by all.
    mode_t folderMode;
    uid_t folderOwner;
    // Owner of the link itself, set with lchown.
    uid_t linkOwner;
};

struct LinkCase {
    const char *name;
    std::vector<Hop> hops;
    // Whether the whole chain may be followed; one hop that may not makes the chain refused.
    bool followed;
};

// As the test runs as root, a hop is refused only when its folder is sticky and writable by all
// and the link is owned neither by root nor by the folder's owner.
const LinkCase kLinkCases[] = {
    {"another user's link in a sticky world-writable folder", {{01777, 0, kOtherUser}}, false},
    {"own link in a sticky world-writable folder", {{01777, 0, 0}}, true},
    {"the folder owner's link", {{01777, kOtherUser, kOtherUser}}, true},
    {"a third user's link in another user's sticky folder", {{01777, kOtherUser, kThirdUser}}, false},
    {"another user's link in a folder that is not sticky", {{0777, 0, kOtherUser}}, true},
    {"another user's link in a sticky folder not writable by all", {{01775, 0, kOtherUser}}, true},
    {"own link leading on to a planted one", {{0755, 0, 0}, {01777, 0, kOtherUser}}, false},
    {"planted link leading on to an own one", {{01777, 0, kOtherUser}, {01777, 0, 0}}, false},
    {"chain of links that may be followed", {{01777, 0, 0}, {01777, kOtherUser, kOtherUser}}, true},
};

void PrintTo(const LinkCase &c, std::ostream *os) { printCase(c, os); }

class ProfileLink : public ProfileFile, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ProfileLink, FollowsALinkOnlyWhereTheKernelWould)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << kNeedsRoot;
    const std::vector<Hop> &hops = GetParam().hops;
    const fs::path target = m_dir / "root.ini";
    const std::string rootsFile = "[Section]\nLanguage=2\n";
    std::vector<fs::path> links;
    for (size_t i = 0; i < hops.size(); ++i) {
        // Each hop gets its own folder so its mode and owner can differ.
        const fs::path folder = m_dir / ("hop" + std::to_string(i));
        // Made 0700 and then chmod, since mkdir's mode is cut by the umask and would lose the
        // sticky and other-write bits.
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), hops[i].folderMode), 0);
        ASSERT_EQ(::chown(folder.c_str(), hops[i].folderOwner, 0), 0);
        links.push_back(folder / "VXL.ini");
    }
    for (size_t i = 0; i < hops.size(); ++i) {
        // Hop i links to hop i + 1, and the last hop to the target file.
        fs::create_symlink(i + 1 < links.size() ? links[i + 1] : target, links[i]);
        // lchown changes the link itself; chown would follow it and change the target.
        ASSERT_EQ(::lchown(links[i].c_str(), hops[i].linkOwner, 0), 0);
    }
    const std::string path = links.front().string();
    const auto targetText = [&] {
        std::ifstream in(target, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    // The target holds Language=2, so a followed read gives 2 instead of the default 7.
    std::ofstream(target, std::ios::binary) << rootsFile;
    SetLastError(0);
    if (GetParam().followed) {
        EXPECT_EQ(GetPrivateProfileIntA("Section", "Language", 7, path.c_str()), 2u);
        EXPECT_TRUE(WritePrivateProfileStringA("Section", "Language", "1", path.c_str()));
        EXPECT_EQ(targetText(), "[Section]\nLanguage=1\n");
    } else {
        // Reads as no file, and neither the file nor the links change.
        EXPECT_EQ(GetPrivateProfileIntA("Section", "Language", 7, path.c_str()), 7u);
        EXPECT_FALSE(WritePrivateProfileStringA("Section", "Language", "1", path.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_EQ(targetText(), rootsFile);
    }
    // A link to a file not there yet: made only where the links may be followed.
    fs::remove(target);
    // With the target gone, a write along a chain that may be followed creates it; a refused chain
    // must create nothing.
    EXPECT_EQ(WritePrivateProfileStringA("Section", "Language", "1", path.c_str()), GetParam().followed);
    EXPECT_EQ(fs::exists(target), GetParam().followed);
    for (const fs::path &link : links)
        EXPECT_TRUE(fs::is_symlink(link));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileLink, ::testing::ValuesIn(kLinkCases), caseName);

// A file past the bound reads as no file, so a write never takes it there.
struct BoundCase {
    const char *name;
    const char *head; // the file's start; a comment fills it up to `size`
    // Size of the whole file before the write, comment included.
    size_t size;
    const char *value;
    // Whether the write must succeed.
    bool written;
};

constexpr size_t kBound = 1024 * 1024;
// "Language=2\n" is 11 bytes; sizeof counts the terminating NUL too, hence the - 1.
constexpr size_t kNewKey = sizeof "Language=2\n" - 1;

// A new key adds 11 bytes, so a file of kBound - 11 ends exactly at the bound and one byte more
// goes past; a new section also adds "[Section]\n", 21 bytes in all, too much for kBound - 5.
const BoundCase kBoundCases[] = {
    {"new key one byte past the bound", "[Section]\nwave1=1001\n", kBound - kNewKey + 1, "2", false},
    {"new key up to the bound", "[Section]\nwave1=1001\n", kBound - kNewKey, "2", true},
    {"longer value past the bound", "[Section]\nLanguage=1\nwave1=1001\n", kBound, "12", false},
    {"value of the same length at the bound", "[Section]\nLanguage=1\nwave1=1001\n", kBound, "2", true},
    {"new section past the bound", "[Other]\nwave1=1001\n", kBound - 5, "2", false},
};

void PrintTo(const BoundCase &c, std::ostream *os) { printCase(c, os); }

class ProfileBound : public ProfileFile, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(ProfileBound, AWriteNeverTakesTheFilePastTheBound)
{
    const BoundCase &c = GetParam();
    const std::string head = c.head;
    // Head, then ';', filler and '\n': the two extra characters are why the filler is size - head
    // - 2 long.
    const std::string before = head + ";" + std::string(c.size - head.size() - 2, 'c') + "\n";
    ASSERT_EQ(before.size(), c.size);
    put(before);
    SetLastError(0);
    EXPECT_EQ(WritePrivateProfileStringA("Section", "Language", c.value, m_path.c_str()), c.written);
    if (c.written) {
        // A written case lands exactly on the bound, so a file of kBound bytes is allowed.
        EXPECT_EQ(fs::file_size(m_path), kBound);
        EXPECT_EQ(GetPrivateProfileIntA("Section", "Language", 7, m_path.c_str()), 2u);
    } else {
        EXPECT_EQ(GetLastError(), ERROR_FILE_TOO_LARGE);
        EXPECT_TRUE(contents() == before); // not printed: a megabyte
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileBound, ::testing::ValuesIn(kBoundCases), caseName);

TEST_F(ProfileFile, ALookupSeriesReadsTheFileOnceAndSeesItsOwnWrites)
{
    // The loop below expects wave1 to wave220, each with 1000 + its number, in the helper's text.
    put(testsupport::WaveKeysAtTheTopOfALargeFile("[Section]\n"));
    // Counts opens of this path; if Watching() is false the count would mean nothing, so the test
    // stops.
    testsupport::OpenCounter opens(m_path);
    ASSERT_TRUE(opens.Watching());
    {
        // While this object lives, lookups share one read of the file.
        const win32::ProfileReadBatch series;
        for (int i = 1; i <= 221; ++i) {
            const std::string key = "wave" + std::to_string(i);
            ASSERT_EQ(GetPrivateProfileIntA("Section", key.c_str(), 0, m_path.c_str()), i <= 220 ? UINT(1000 + i) : 0u);
        }
        // 221 lookups, one open.
        EXPECT_EQ(opens.Opens(), 1);

        // A write inside the series must show in the next lookup, so the kept text does not go
        // stale.
        ASSERT_TRUE(WritePrivateProfileStringA("Section", "wave1", "5", m_path.c_str()));
        EXPECT_EQ(GetPrivateProfileIntA("Section", "wave1", 0, m_path.c_str()), 5u);
    }
    // Outside a series every lookup reads the file as it is now.
    const int before = opens.Opens();
    EXPECT_EQ(GetPrivateProfileIntA("Section", "wave1", 0, m_path.c_str()), 5u);
    EXPECT_EQ(GetPrivateProfileIntA("Section", "wave2", 0, m_path.c_str()), 1002u);
    // Once the series ends, two lookups mean two opens.
    EXPECT_EQ(opens.Opens() - before, 2);
}

} // namespace
