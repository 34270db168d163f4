/*
 * Checks the module-path and current-directory calls against the Windows buffer rules.
 * GetModuleFileNameA must give the running executable's absolute path, cut and NUL-terminated with
 * ERROR_INSUFFICIENT_BUFFER when the buffer is short, and fail for an unknown module.
 * GetCurrentDirectoryA must return the length without the NUL on success, and the needed size with
 * the NUL, leaving the buffer untouched, when it is too small. The CurrentDirectory fixture moves
 * nothing itself but restores the saved working directory in TearDown, so each test may change
 * directory freely.
 */
#include "win32/error.h"
#include "win32/module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(ModuleFileName, IsTheRunningProgramsFullPath)
{
    char buffer[4096];
    const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    ASSERT_GT(n, 0u);
    const std::string path(buffer, n);
    // The returned count leaves out the terminator, yet the byte right after the path must be the
    // NUL.
    EXPECT_EQ(buffer[n], '\0');
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(fs::path(path).filename(), "win32_profile_tests");
    // fs::equivalent compares the files themselves, so a spelling that differs only through links
    // still matches the kernel's name for the executable.
    EXPECT_TRUE(fs::equivalent(path, fs::canonical("/proc/self/exe")));
}

TEST(ModuleFileName, BufferEdges)
{
    char full[4096];
    const DWORD len = GetModuleFileNameA(nullptr, full, sizeof full);
    ASSERT_GT(len, 2u);

    // Eight spare '#' bytes past the size passed in show whether anything is written beyond it.
    std::string buffer(len + 8, '#');
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer.data(), len + 1), len); // exact fit
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(std::strcmp(buffer.c_str(), full), 0);

    buffer.assign(len + 8, '#');
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer.data(), len), len); // one short: cut, NUL-terminated
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // With len bytes only len - 1 characters fit before the NUL: a 20-character path gives its
    // first 19, a NUL at index 19, and index 20 keeps its '#'.
    EXPECT_EQ(buffer.substr(0, len - 1), std::string(full, len - 1));
    EXPECT_EQ(buffer[len - 1], '\0');
    EXPECT_EQ(buffer[len], '#');

    buffer.assign(4, '#');
    // A size of zero writes nothing at all, not even a NUL.
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer.data(), 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(buffer, "####");

    int other;
    // The address of a local int serves as a non-null handle that names no loaded module.
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(&other), full, sizeof full), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

class CurrentDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "cwd-test-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place and returns null on failure, which stops the test
        // before it runs.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Canonical, so the expected text has no links in it, as a path reported for the working
        // directory has none.
        m_dir = fs::canonical(pattern);
    }
    void TearDown() override
    {
        // The old directory is restored before the folder is removed, so later tests do not run
        // inside a deleted folder.
        fs::current_path(m_saved);
        fs::remove_all(m_dir);
    }
    fs::path m_saved;
    fs::path m_dir;
};

TEST_F(CurrentDirectory, ReturnValuesFollowTheBufferSize)
{
    fs::current_path(m_dir);
    const std::string expected = m_dir.string();
    const DWORD len = static_cast<DWORD>(expected.size());

    char buffer[256];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), len);
    EXPECT_EQ(buffer, expected);

    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), len + 1); // asks for the size, NUL included

    std::string exact(len + 1, '#');
    EXPECT_EQ(GetCurrentDirectoryA(len + 1, exact.data()), len);
    EXPECT_EQ(exact.c_str(), expected);

    std::string tooSmall(len + 1, '#');
    // Short by one: the result is the size needed, NUL included, and no byte of the buffer is
    // written.
    EXPECT_EQ(GetCurrentDirectoryA(len, tooSmall.data()), len + 1);
    EXPECT_EQ(tooSmall, std::string(len + 1, '#')); // left alone
}

// The reference edition reads the directory into 256 characters; a deeper
// one reports the size it needs instead of a cut path.
TEST_F(CurrentDirectory, LongerThanTheProgramsBuffer)
{
    fs::path deep = m_dir;
    // 40-character components are added until the path is past 300 characters, longer than the
    // 256-byte buffer.
    while (deep.string().size() < 300)
        deep /= std::string(40, 'd');
    fs::create_directories(deep);
    fs::current_path(deep);

    char buffer[256];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), deep.string().size() + 1);
    EXPECT_EQ(buffer[0], '#');
}

TEST_F(CurrentDirectory, RemovedDirectoryFails)
{
    const fs::path gone = m_dir / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    // The folder is removed while it is still the working directory, so the lookup has no path to
    // report.
    fs::remove(gone);

    char buffer[256];
    SetLastError(0);
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace
