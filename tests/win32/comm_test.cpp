/*
 * Tests a Win32 serial-port layer that serves COM names from Linux terminal devices, checking it
 * through the Win32 calls a program would make. It covers name parsing, the device-map folder of
 * links and its numbered fallbacks, the registry's serial-port key, error texts and errno mapping,
 * and exclusive opening against holders found in a scanned process folder. It also covers line
 * settings through a DCB, overlapped waits and reads, purges, unplugging, and the seams that
 * inject failures or watch calls. CommTest links COM7 to a FakeMeter's terminal before each test
 * and clears injected faults after it, so a fault set in one test cannot reach the next.
 */
#include "deviceholder.h"
#include "devicemapfolder.h"
#include "fakemeter.h"

#include "win32/comm.h"
#include "win32/devicemap.h"
#include "win32/error.h"
#include "win32/registry.h"
#include "win32/sync.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using testsupport::Bytes;
using testsupport::DeviceMapFolder;
using testsupport::FakeMeter;

namespace fs = std::filesystem;

namespace {

// Share mode 0 asks for exclusive use, and FILE_FLAG_OVERLAPPED makes every later ReadFile,
// WriteFile and WaitCommEvent on the handle take an OVERLAPPED. On failure it returns
// INVALID_HANDLE_VALUE and leaves the reason in GetLastError, which the tests check right after
// the call.
HANDLE openPort(const char *name)
{
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
}

// Bytes the meter sent reach the port's input queue a moment later.
DWORD waitForInQueue(HANDLE port, DWORD count)
{
    // Polls ClearCommError once a millisecond for up to 30 seconds and returns the last count it
    // saw, so a short count shows up in the caller's EXPECT. A failing ClearCommError gives 0.
    // With count 0 the first pass breaks at once, because cbInQue >= 0 always holds, so the call
    // just reports the queue without waiting.
    COMSTAT status{};
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        DWORD errors;
        if (!ClearCommError(port, &errors, &status))
            return 0;
        if (status.cbInQue >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < limit);
    return status.cbInQue;
}

// Plain "COMn" is accepted only for one digit from 1 to 9, and longer numbers need the "\\.\"
// prefix: "COM10" gives nullopt while "\\.\COM10" gives 10. Zero, a sign, a leading zero, trailing
// characters, other device names, the empty name and a number too large to hold all give nullopt.
TEST(DeviceNames, AreParsedAsWindowsAcceptsThem)
{
    const struct {
        const char *name;
        std::optional<unsigned> number;
    } cases[] = {
        {"COM1", 1u},
        {"com9", 9u},
        {"COM10", std::nullopt},
        {"\\\\.\\COM10", 10u},
        {"\\\\.\\com9", 9u},
        {"COM0", std::nullopt},
        {"COM", std::nullopt},
        {"COM1x", std::nullopt},
        {"COM-1", std::nullopt},
        {"\\\\.\\COM01", std::nullopt},
        {"LPT1", std::nullopt},
        {"", std::nullopt},
        {"\\\\.\\COM99999999999", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(win32::ParseCommDeviceName(c.name), c.number) << c.name;
}

TEST(DeviceMap, ALinkWinsOverTheAutomaticNumbers)
{
    DeviceMapFolder map;
    // Unlinked numbers fall back to blocks of 32: COM1–32 map to ttyS0–31, COM33 upward to ttyUSB,
    // and COM65 upward to ttyACM. So 33 gives ttyUSB0, 65 gives ttyACM0, and 97 lies past every
    // block and gives an empty path.
    EXPECT_EQ(win32::CommDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(win32::CommDevicePath(32), "/dev/ttyS31");
    EXPECT_EQ(win32::CommDevicePath(33), "/dev/ttyUSB0");
    EXPECT_EQ(win32::CommDevicePath(65), "/dev/ttyACM0");
    EXPECT_EQ(win32::CommDevicePath(97), "");
    // Once linked, the path is the link itself inside the map folder (…/com1), not its target
    // /dev/null.
    map.Link(1, "/dev/null");
    EXPECT_EQ(win32::CommDevicePath(1), map.Path() + "/com1");
}

TEST(DeviceMap, FolderWithoutHomeIsInTheHomeFolderOfTheUserDatabase)
{
    const char *map = std::getenv("PM_SERIAL_DEVICE_MAP");
    const char *home = std::getenv("HOME");
    // The environment is process-wide and later tests read it, so both values are saved here and
    // put back at the end.
    const std::string savedMap = map ? map : "";
    const std::string savedHome = home ? home : "";
    ::unsetenv("PM_SERIAL_DEVICE_MAP");
    ::unsetenv("HOME");
    // With neither variable set, the folder comes from the home directory that the user database
    // gives for the effective uid.
    const passwd *user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(win32::DeviceMapFolder(), std::string(user->pw_dir) + "/.config/power-meter/devices");
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(win32::DeviceMapFolder(), "/home/someone/.config/power-meter/devices");
    if (map)
        ::setenv("PM_SERIAL_DEVICE_MAP", savedMap.c_str(), 1);
    if (home)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

// The values of the serial port key, (name, data), read with the buffers
// the port list uses: 256 characters for the name, 30 for the data.
std::vector<std::pair<std::string, std::string>> serialCommValues()
{
    // The loop ends only on ERROR_NO_MORE_ITEMS. Any other result is recorded as a test failure
    // and that index is skipped. If the key cannot be opened, the list is empty.
    std::vector<std::pair<std::string, std::string>> values;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Hardware\\DeviceMap\\SerialComm", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD nameLength = sizeof name;
        BYTE data[30];
        DWORD dataLength = sizeof data;
        const LONG result = RegEnumValueA(key, index, name, &nameLength, nullptr, nullptr, data, &dataLength);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        EXPECT_EQ(result, ERROR_SUCCESS) << index;
        if (result == ERROR_SUCCESS)
            values.emplace_back(name, reinterpret_cast<char *>(data));
    }
    RegCloseKey(key);
    return values;
}

bool listed(const std::string &port)
{
    // Matches on the value's data, the port name such as "COM5", not on the value name.
    for (const auto &[name, data] : serialCommValues()) {
        if (data == port)
            return true;
    }
    return false;
}

TEST(DeviceMap, OffersAndOpensTerminalsOnly)
{
    DeviceMapFolder map;
    FakeMeter meter;
    // mkdtemp replaces the XXXXXX in place, hence the writable pattern.data().
    std::string pattern = (fs::temp_directory_path() / "pm-things-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path things = pattern;
    std::ofstream(things / "file") << "COM\n";
    fs::create_directory(things / "folder");
    ASSERT_EQ(::mkfifo((things / "fifo").c_str(), 0600), 0);

    struct Case {
        unsigned number;
        std::string target;
        bool isPort;
    };
    // Of all these targets only COM17's, a real terminal, may be both listed and opened. Files,
    // folders, FIFOs, /dev/null, dangling or self-referring links, and numbers past 99 must be
    // neither.
    const Case cases[] = {
        {11, (things / "file").string(), false},
        {12, (things / "folder").string(), false},
        {13, (things / "fifo").string(), false},
        {14, "/dev/null", false},
        {15, "/nonexistent/device", false},
        {16, map.Path() + "/com16", false}, // a link to itself
        {17, meter.DevicePath(), true},
        {100, meter.DevicePath(), false}, // beyond COM99: would open COM10 from the list
    };
    for (const Case &c : cases)
        map.Link(c.number, c.target);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        // The "\\.\" prefix is used so that two- and three-digit numbers pass name parsing. A
        // refused target must then fail with ERROR_FILE_NOT_FOUND, the same as an unknown name.
        const std::string name = "COM" + std::to_string(c.number);
        EXPECT_EQ(listed(name), c.isPort);
        HANDLE port = openPort(("\\\\.\\" + name).c_str());
        if (c.isPort) {
            EXPECT_NE(port, INVALID_HANDLE_VALUE);
            CloseHandle(port);
        } else {
            EXPECT_EQ(port, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
        }
    }
    // Nothing was opened or replaced on the way.
    EXPECT_TRUE(fs::is_fifo(things / "fifo"));
    std::error_code error;
    // Uses the error_code overload, so a failed cleanup does not throw out of the test.
    fs::remove_all(things, error);
}

TEST(Registry, ValuesHaveShortNamesSoALongMapFolderKeepsItsPorts)
{
    DeviceMapFolder map;
    FakeMeter meter;
    // Pads the folder path to exactly 264 characters. For example, a 40-character map path plus
    // "/" gets 223 'd's. A value name holding the link's full path would not fit the 256-character
    // name buffer, while "\Device\com5" does.
    std::string folder = map.Path() + "/";
    folder += std::string(264 - folder.size(), 'd');
    ASSERT_EQ(folder.size(), 264u);
    fs::create_directories(folder);
    fs::create_symlink(meter.DevicePath(), folder + "/com5");
    ::setenv("PM_SERIAL_DEVICE_MAP", folder.c_str(), 1); // put back by the map's end

    const auto values = serialCommValues();
    const std::pair<std::string, std::string> com5{"\\Device\\com5", "COM5"};
    EXPECT_NE(std::find(values.begin(), values.end(), com5), values.end());
    // COM5 has one digit, so it opens without the prefix.
    HANDLE port = openPort("COM5");
    EXPECT_NE(port, INVALID_HANDLE_VALUE);
    CloseHandle(port);
}

TEST(Registry, ListsTheMappedPortsInNumberOrderWithTheirNames)
{
    DeviceMapFolder map;
    FakeMeter a, b;
    // Linked out of order, 98 before 97, to show that listing follows the number and not the order
    // the links were made in.
    map.Link(98, b.DevicePath());
    map.Link(97, a.DevicePath());
    map.Link(99, "/nonexistent/device"); // not present, not listed

    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Hardware\\DeviceMap\\SerialComm", 0, KEY_READ, &key), ERROR_SUCCESS);
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        char valueName[256];
        DWORD valueNameLength = sizeof valueName;
        BYTE data[30];
        DWORD dataLength = sizeof data;
        DWORD type = 0;
        const LONG result = RegEnumValueA(key, index, valueName, &valueNameLength, nullptr, &type, data, &dataLength);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(result, ERROR_SUCCESS);
        EXPECT_EQ(type, REG_SZ);
        // The data length reported counts the terminating zero.
        EXPECT_EQ(dataLength, std::strlen(reinterpret_cast<char *>(data)) + 1);
        names.emplace_back(reinterpret_cast<char *>(data));
    }
    // The machine's own ports come first; ours are the last two.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "COM97");
    EXPECT_EQ(names.back(), "COM98");

    // A three-character buffer is too small for the first value's name, so enumeration reports
    // ERROR_MORE_DATA instead of cutting the name short.
    char small[3];
    DWORD smallLength = sizeof small;
    EXPECT_EQ(RegEnumValueA(key, 0, small, &smallLength, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Closing the same key twice fails the second time.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Other", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST(ErrorTexts, AreTheSystemsWithALineBreak)
{
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call stores a pointer to its own buffer in text,
    // which must be released with LocalFree.
    char *text = nullptr;
    ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&text), 0, nullptr),
              0u);
    EXPECT_STREQ(text, "Access is denied.\r\n");
    LocalFree(text);
    text = nullptr;
    // An unknown code fails with ERROR_MR_MID_NOT_FOUND and leaves text null.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 123456, 0,
                             reinterpret_cast<LPSTR>(&text), 0, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    EXPECT_EQ(text, nullptr);

    // The errno-to-Win32 table used when a terminal call fails. EIO becomes
    // ERROR_DEVICE_NOT_CONNECTED, the code the unplug tests expect.
    const struct {
        int errnoValue;
        DWORD code;
    } cases[] = {{ENOENT, ERROR_FILE_NOT_FOUND},    {EACCES, ERROR_ACCESS_DENIED},     {EBUSY, ERROR_SHARING_VIOLATION},
                 {EINVAL, ERROR_INVALID_PARAMETER}, {EIO, ERROR_DEVICE_NOT_CONNECTED}, {EPIPE, ERROR_GEN_FAILURE}};
    for (const auto &c : cases)
        EXPECT_EQ(win32::ErrorFromErrno(c.errnoValue), c.code) << c.errnoValue;
}

class CommTest : public ::testing::Test {
protected:
    // Every fixture test reaches the meter as COM7.
    void SetUp() override { map.Link(7, meter.DevicePath()); }
    // Clears faults and seams injected during the test so they cannot fail calls in the next one.
    void TearDown() override { win32::ResetCommFaults(); }

    // COM7 open with a wait for received bytes pending on `overlapped`,
    // whose event the caller closes.
    HANDLE openWithPendingWait(OVERLAPPED &overlapped, DWORD &events)
    {
        // EXPECT rather than ASSERT, because this function returns a value. Callers check the
        // handle against INVALID_HANDLE_VALUE themselves.
        HANDLE port = openPort("COM7");
        EXPECT_NE(port, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(SetCommMask(port, EV_RXCHAR));
        // A manual-reset event, created unsignalled. With no bytes waiting yet, WaitCommEvent must
        // return FALSE with ERROR_IO_PENDING.
        overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        EXPECT_FALSE(WaitCommEvent(port, &events, &overlapped));
        EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
        return port;
    }

    DeviceMapFolder map;
    FakeMeter meter;
};

TEST_F(CommTest, OpenIsExclusiveAndUnknownNamesFail)
{
    HANDLE port = openPort("COM7");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    // A second open of a held port fails with ERROR_ACCESS_DENIED, even from the same process.
    // After the close, the same name opens again.
    EXPECT_EQ(openPort("\\\\.\\COM7"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(port);
    port = openPort("\\\\.\\COM7");
    EXPECT_NE(port, INVALID_HANDLE_VALUE);
    CloseHandle(port);

    map.Link(10, meter.DevicePath());
    // COM10 is linked, yet the bare name is still unknown without the prefix.
    EXPECT_EQ(openPort("COM10"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    port = openPort("\\\\.\\COM10");
    EXPECT_NE(port, INVALID_HANDLE_VALUE);
    CloseHandle(port);

    for (const char *name : {"COM0", "\\\\.\\COM200", "COM"}) {
        EXPECT_EQ(openPort(name), INVALID_HANDLE_VALUE) << name;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << name;
    }
}

TEST_F(CommTest, APortAnotherProgramHoldsIsDenied)
{
    // Another descriptor on the meter's terminal takes an exclusive flock. LOCK_NB keeps the test
    // from blocking if the lock is already taken.
    const int other = ::open(meter.DevicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(openPort("COM7"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ::close(other);
}

TEST_F(CommTest, APortAnotherProcessHoldsWithoutALockIsDenied)
{
    // The holder keeps the terminal open without a lock, and the port is refused until Release
    // frees it.
    testsupport::DeviceHolder holder(meter.DevicePath());
    EXPECT_EQ(openPort("COM7"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    holder.Release();
    HANDLE port = openPort("COM7");
    EXPECT_NE(port, INVALID_HANDLE_VALUE);
    CloseHandle(port);
}

TEST_F(CommTest, APseudoTerminalBridgeIsNoHolderOfItsOwnTerminalButAReaderIs)
{
    for (const std::string multiplexer : {"/dev/ptmx", "/dev/pts/ptmx"}) {
        SCOPED_TRACE(multiplexer);
        // Systems that mount the terminals' folder with a closed
        // multiplexer (mode 000) leave only /dev/ptmx to users.
        if (::access(multiplexer.c_str(), R_OK | W_OK) != 0) {
            std::cerr << "skipped: cannot make a pseudo-terminal through " << multiplexer << "\n";
            continue;
        }
        // The bridge joins the meter's terminal to a new pseudo-terminal made through this
        // multiplexer, and COM8 is linked to the bridge's end.
        testsupport::PtyBridge bridge(meter.DevicePath(), multiplexer);
        map.Link(8, bridge.DevicePath());
        HANDLE port = openPort("COM8");
        ASSERT_NE(port, INVALID_HANDLE_VALUE);
        // Both ways through the bridge.
        OVERLAPPED overlapped{};
        DWORD count = 0;
        const char frame[] = "\xaa\xcc\x03\x00\x00\x00\x00\x00\x00\xbb";
        // The meter's received count is taken before the write, so the wait below looks for ten
        // more bytes rather than ten in total.
        const size_t before = meter.Received().size();
        ASSERT_TRUE(WriteFile(port, frame, 10, &count, &overlapped));
        ASSERT_TRUE(meter.WaitForReceived(before + 10));
        meter.Send({0x41, 0x42});
        EXPECT_EQ(waitForInQueue(port, 2), 2u);
        CloseHandle(port);

        // A second program reading the bridge's terminal is a holder.
        {
            testsupport::DeviceHolder reader(bridge.DevicePath());
            EXPECT_EQ(openPort("COM8"), INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        }
        // The bridge holds the meter's terminal and the master of another
        // one, its own: it is a holder of the meter's terminal.
        EXPECT_EQ(openPort("COM7"), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
}

// A stand-in for /proc that the scan for other holders reads: processes
// whose descriptors are links to what they have open, each with the fdinfo
// file the kernel writes for it.
class FakeProcessFolder {
public:
    // Points the holder scan at a fresh temporary folder for the object's lifetime. The destructor
    // points it back with an empty path and removes the folder. Copying is deleted so that only
    // one object resets the scan and removes the folder.
    FakeProcessFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "pm-proc-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        win32::SetProcessFolderForTesting(m_path);
    }
    ~FakeProcessFolder()
    {
        win32::SetProcessFolderForTesting("");
        fs::remove_all(m_path);
    }
    FakeProcessFolder(const FakeProcessFolder &) = delete;
    FakeProcessFolder &operator=(const FakeProcessFolder &) = delete;

    // Process `pid` has `target` open as descriptor `fd`; `index` is the
    // terminal index the fdinfo of a pseudo-terminal master names.
    void Open(int pid, int fd, const std::string &target, std::optional<int> index = std::nullopt)
    {
        const std::string process = m_path + "/" + std::to_string(pid);
        fs::create_directories(process + "/fd");
        fs::create_directories(process + "/fdinfo");
        fs::create_symlink(target, process + "/fd/" + std::to_string(fd));
        std::ofstream info(process + "/fdinfo/" + std::to_string(fd));
        info << "pos:\t0\nflags:\t02100002\nmnt_id:\t23\nino:\t101\n";
        if (index)
            info << "tty-index:\t" << *index << "\n";
    }
    const std::string &Path() const { return m_path; }

private:
    std::string m_path;
};

// What the scan makes of the descriptors of processes other than ours.
TEST_F(CommTest, AProcessHoldsTheTerminalUnlessItAlsoHoldsItsMaster)
{
    const std::string terminal = meter.DevicePath();
    // The terminal index is the number after "/dev/pts/": "/dev/pts/5" gives 5, the value a
    // bridge's master fdinfo must name.
    const int index = std::stoi(terminal.substr(std::strlen("/dev/pts/")));
    struct Descriptor {
        int pid;
        int fd;
        std::string target;
        std::optional<int> index = std::nullopt; // named by a master's fdinfo
    };
    struct Case {
        const char *what;
        std::vector<Descriptor> open;
        bool held;
    };
    // The terminal counts as held unless the process that has it open also holds a master whose
    // tty-index equals the terminal's index. A master for index + 1, a master in another pid, a
    // master without a tty-index, or a second plain reader all leave it held.
    const Case cases[] = {
        {"a reader", {{100, 0, "/dev/null"}, {100, 1, "pipe:[4711]"}, {100, 3, terminal}}, true},
        {"a bridge, master through /dev/ptmx", {{100, 3, "/dev/ptmx", index}, {100, 4, terminal}}, false},
        {"a bridge, master through /dev/pts/ptmx", {{100, 5, terminal}, {100, 6, "/dev/pts/ptmx", index}}, false},
        {"a bridge and a reader", {{100, 3, "/dev/ptmx", index}, {100, 4, terminal}, {101, 3, terminal}}, true},
        {"the master of another terminal", {{100, 3, "/dev/ptmx", index + 1}, {100, 4, terminal}}, true},
        {"the master in another process", {{100, 3, "/dev/ptmx", index}, {101, 4, terminal}}, true},
        {"a master whose fdinfo names no terminal", {{100, 3, "/dev/ptmx"}, {100, 4, terminal}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so descriptors from earlier cases never carry over.
        FakeProcessFolder processes;
        for (const Descriptor &d : c.open)
            processes.Open(d.pid, d.fd, d.target, d.index);
        HANDLE port = openPort("COM7");
        EXPECT_EQ(port == INVALID_HANDLE_VALUE, c.held);
        if (port != INVALID_HANDLE_VALUE)
            CloseHandle(port);
        else
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
}

// A file open on a mount that stopped answering (a dead NFS or sshfs server)
// hangs whoever asks its file system about it, so the scan asks about device
// nodes in /dev only. Here a process has a file outside /dev open, and that
// file leads on to the terminal: a scan that asked about the file would find
// the terminal and refuse the port.
TEST_F(CommTest, TheHolderScanNeverAsksAnotherFileSystem)
{
    FakeProcessFolder processes;
    // A link outside /dev whose target is the meter's terminal. The scan must not follow it, so
    // COM7 still opens.
    const std::string elsewhere = processes.Path() + "/mount/file";
    fs::create_directories(processes.Path() + "/mount");
    fs::create_symlink(meter.DevicePath(), elsewhere);
    processes.Open(100, 3, elsewhere);
    HANDLE port = openPort("COM7");
    EXPECT_NE(port, INVALID_HANDLE_VALUE);
    CloseHandle(port);

    // The same process holding the terminal itself is seen.
    processes.Open(100, 4, meter.DevicePath());
    EXPECT_EQ(openPort("COM7"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(CommTest, AFailingTerminalCallFailsTheCommCallThatMadeItWithItsCode)
{
    struct Case {
        const char *call;
        int errnoValue;
    };
    // Opening: exclusive mode, raw mode, the flush of what waited.
    for (const Case &c : {Case{"TIOCEXCL", EPERM}, Case{"tcsetattr", EIO}, Case{"tcflush", EINVAL}}) {
        SCOPED_TRACE(c.call);
        win32::FailCommSystemCall(c.call, c.errnoValue);
        EXPECT_EQ(openPort("COM7"), INVALID_HANDLE_VALUE);
        // The open reports the Win32 code that ErrorFromErrno gives for the injected errno.
        EXPECT_EQ(GetLastError(), win32::ErrorFromErrno(c.errnoValue));
    }
    // The failed opens left the port free.
    HANDLE port = openPort("COM7");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);

    // The modem lines: RTS on, DTR off. A pseudo-terminal has none (ENOTTY),
    // which is no failure.
    DCB dcb{};
    ASSERT_TRUE(GetCommState(port, &dcb));
    ASSERT_TRUE(BuildCommDCBA("baud=9600 parity=N data=8 stop=1", &dcb));
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    ASSERT_TRUE(SetCommState(port, &dcb));
    // With RTS on and DTR off, SetCommState calls TIOCMBIS and TIOCMBIC. EPERM and EINVAL fail it
    // with the mapped code, while ENOTTY is accepted as a terminal without modem lines.
    for (const Case &c : {Case{"TIOCMBIS", EPERM}, Case{"TIOCMBIC", EINVAL}, Case{"TIOCMBIS", ENOTTY}}) {
        SCOPED_TRACE(c.call);
        win32::FailCommSystemCall(c.call, c.errnoValue);
        if (c.errnoValue == ENOTTY) {
            EXPECT_TRUE(SetCommState(port, &dcb));
        } else {
            EXPECT_FALSE(SetCommState(port, &dcb));
            EXPECT_EQ(GetLastError(), win32::ErrorFromErrno(c.errnoValue));
        }
    }
    CloseHandle(port);
}

TEST_F(CommTest, LineSettingsGoThroughTheModeTextAndReadBack)
{
    HANDLE port = openPort("COM7");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    DCB dcb{};
    ASSERT_TRUE(GetCommState(port, &dcb));
    dcb.EvtChar = 'q';
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutxCtsFlow = TRUE;
    // BuildCommDCBA clears fOutxCtsFlow but keeps EvtChar and fRtsControl, as the read-back below
    // confirms.
    ASSERT_TRUE(BuildCommDCBA("baud=9600 parity=N data=8 stop=1", &dcb));
    EXPECT_EQ(dcb.fOutxCtsFlow, 0u);
    // A pseudo-terminal has no modem lines: setting RTS is no failure.
    ASSERT_TRUE(SetCommState(port, &dcb));
    DCB back{};
    ASSERT_TRUE(GetCommState(port, &back));
    EXPECT_EQ(back.BaudRate, 9600u);
    EXPECT_EQ(back.ByteSize, 8);
    EXPECT_EQ(back.Parity, NOPARITY);
    EXPECT_EQ(back.StopBits, ONESTOPBIT);
    EXPECT_EQ(back.EvtChar, 'q');
    EXPECT_EQ(back.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));

    // Lowercase parity letters are accepted: "e" gives EVENPARITY.
    ASSERT_TRUE(BuildCommDCBA("baud=19200 parity=e data=7 stop=2", &dcb));
    ASSERT_TRUE(SetCommState(port, &dcb));
    ASSERT_TRUE(GetCommState(port, &back));
    EXPECT_EQ(back.BaudRate, 19200u);
    EXPECT_EQ(back.ByteSize, 7);
    EXPECT_EQ(back.Parity, EVENPARITY);
    EXPECT_EQ(back.StopBits, TWOSTOPBITS);

    // A rate the terminal does not offer, such as 12345, makes SetCommState fail with
    // ERROR_INVALID_PARAMETER.
    dcb.BaudRate = 12345;
    EXPECT_FALSE(SetCommState(port, &dcb));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(port);
}

TEST(BuildCommDCB, RefusesTextsItDoesNotUnderstand)
{
    // Each text is refused with ERROR_INVALID_PARAMETER: empty text, a missing or non-numeric
    // value, an unknown key, out-of-range parity, data or stop bits, and a trailing extra word.
    for (const char *text : {"", "baud=", "baud=abc parity=N", "parity=X", "data=9", "stop=3", "speed=9600",
                             "baud=9600 parity=N data=8 stop=1 extra"}) {
        DCB dcb{};
        EXPECT_FALSE(BuildCommDCBA(text, &dcb)) << text;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << text;
    }
}

TEST_F(CommTest, OverlappedEventWaitSignalsItsEventWhenBytesArrive)
{
    HANDLE port = openPort("COM7");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetCommMask(port, EV_RXCHAR | EV_RXFLAG));
    OVERLAPPED overlapped{};
    // The event starts signalled, so the WAIT_TIMEOUT check below shows that starting a pending
    // wait reset it. events starts at 0xFFFF so its overwrite can be seen.
    overlapped.hEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    DWORD events = 0xFFFF;
    EXPECT_FALSE(WaitCommEvent(port, &events, &overlapped));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 0), WAIT_TIMEOUT);
    // A second wait while one is pending is refused.
    EXPECT_FALSE(WaitCommEvent(port, &events, &overlapped));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    meter.Send({0x41, 0x42});
    EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 5000), WAIT_OBJECT_0);
    // The completed wait fills in events through the pointer given when it began, here both masked
    // events.
    EXPECT_EQ(events, EV_RXCHAR | EV_RXFLAG);
    EXPECT_EQ(waitForInQueue(port, 2), 2u);

    // Bytes already waiting: the next wait completes at once, event set.
    ResetEvent(overlapped.hEvent);
    // With bytes already queued, the wait returns TRUE at once instead of pending.
    EXPECT_TRUE(WaitCommEvent(port, &events, &overlapped));
    EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 0), WAIT_OBJECT_0);

    BYTE byte = 0;
    DWORD count = 0;
    ASSERT_TRUE(ReadFile(port, &byte, 1, &count, &overlapped));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(byte, 0x41);
    const char frame[] = "\xaa\xcc\x03\x00\x00\x00\x00\x00\x00\xbb";
    ASSERT_TRUE(WriteFile(port, frame, 10, &count, &overlapped));
    EXPECT_EQ(count, 10u);
    ASSERT_TRUE(meter.WaitForReceived(10));
    // The meter saw the ten-byte frame as one request.
    EXPECT_EQ(meter.Requests().size(), 1u);

    // Receive side purged: the byte still waiting is gone.
    ASSERT_TRUE(PurgeComm(port, PURGE_RXABORT | PURGE_RXCLEAR));
    // With count 0, waitForInQueue reports the queue at once, so this shows the purge left it
    // empty.
    EXPECT_EQ(waitForInQueue(port, 0), 0u);
    CloseHandle(overlapped.hEvent);
    CloseHandle(port);
}

// Read system calls this thread has made so far.
long ReadCallsOfThisThread()
{
    // Reads "key value" pairs and returns the syscr count, or -1 if the file is unreadable or has
    // no such key. The count is per thread, so reads made by other threads do not enter it.
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value) {
        if (key == "syscr:")
            return value;
    }
    return -1;
}

// A program that asks for the queue and reads one byte at a time (as the
// serial link's worker does) gets the bytes in order, while the port takes
// them from the terminal in a few reads rather than one per byte. A wait
// pending when the bytes are taken into the queue ends with them.
TEST_F(CommTest, BytesReadOneAtATimeComeInOrderFromFewReadsOfTheTerminal)
{
    OVERLAPPED overlapped{};
    DWORD events = 0;
    HANDLE port = openWithPendingWait(overlapped, events);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);

    constexpr DWORD kCount = 6000; // more than the input queue holds
    Bytes sent(kCount);
    for (DWORD i = 0; i < kCount; ++i)
        sent[i] = static_cast<uint8_t>(i * 7);
    meter.Send(sent);
    // Waits until all 6000 bytes are counted in the queue, so the loop below never finds it short.
    ASSERT_EQ(waitForInQueue(port, kCount), kCount);
    EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(events, static_cast<DWORD>(EV_RXCHAR));

    const long readsBefore = ReadCallsOfThisThread();
    ASSERT_GE(readsBefore, 0);
    Bytes received;
    for (;;) {
        DWORD errors = 0;
        COMSTAT status{};
        ASSERT_TRUE(ClearCommError(port, &errors, &status));
        if (status.cbInQue == 0)
            break;
        // Each look at the queue shows exactly the bytes not yet read.
        EXPECT_EQ(status.cbInQue, kCount - received.size());
        BYTE byte = 0;
        DWORD count = 0;
        ASSERT_TRUE(ReadFile(port, &byte, 1, &count, &overlapped));
        ASSERT_EQ(count, 1u);
        received.push_back(byte);
    }
    EXPECT_EQ(received, sent);
    // 6000 one-byte ReadFile calls must cost fewer than 50 read system calls on this thread.
    EXPECT_LT(ReadCallsOfThisThread() - readsBefore, 50);
    CloseHandle(overlapped.hEvent);
    CloseHandle(port);
}

// The worker's loop per byte (the queue's count, then one byte) looks once
// at the device for its hang-up and, while no write has left bytes behind,
// never asks the terminal for its output queue; the counts stay those of the
// bytes not read yet, and a hang-up with bytes still queued is noticed at
// the next look.
TEST_F(CommTest, EachByteTakenFromTheQueueLooksOnceAtTheDevice)
{
    HANDLE port = openPort("COM7");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    // A one-second time-out in every field, so a read that wrongly blocks fails the test instead
    // of hanging it.
    COMMTIMEOUTS timeouts{1000, 1000, 1000, 1000, 1000};
    ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
    constexpr DWORD kCount = 200;
    constexpr DWORD kBeforeUnplug = 120;
    Bytes sent(kCount);
    for (DWORD i = 0; i < kCount; ++i)
        sent[i] = static_cast<uint8_t>(i * 3);
    meter.Send(sent);
    ASSERT_EQ(waitForInQueue(port, kCount), kCount);

    std::mutex callsMutex;
    std::map<std::string, int> calls;
    // The hook counts terminal system calls by name. The mutex guards the map between the hook and
    // the checks below.
    win32::SetCommSystemCallHook([&](const std::string &name) {
        std::lock_guard lock(callsMutex);
        ++calls[name];
    });
    OVERLAPPED overlapped{};
    Bytes received;
    for (;;) {
        DWORD errors = 0;
        COMSTAT status{};
        if (!ClearCommError(port, &errors, &status))
            break;
        EXPECT_EQ(status.cbInQue, kCount - received.size());
        EXPECT_EQ(status.cbOutQue, 0u);
        // After the unplug, 80 bytes are still queued. The next ClearCommError must fail and end
        // the loop; reaching an empty queue instead means the hang-up went unseen.
        ASSERT_GT(status.cbInQue, 0u) << "the hang-up was not noticed";
        BYTE byte = 0;
        DWORD count = 0;
        ASSERT_TRUE(ReadFile(port, &byte, 1, &count, &overlapped));
        ASSERT_EQ(count, 1u);
        received.push_back(byte);
        if (received.size() == kBeforeUnplug) {
            std::lock_guard lock(callsMutex);
            // 120 passes of ClearCommError and ReadFile made exactly 120 polls, one per byte, and
            // no output-queue query.
            EXPECT_EQ(calls["poll"], static_cast<int>(kBeforeUnplug));
            EXPECT_EQ(calls["TIOCOUTQ"], 0);
            meter.Unplug();
        }
    }
    // The failing ClearCommError broke the loop and left this code.
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(received, Bytes(sent.begin(), sent.begin() + kBeforeUnplug));
    // Removes the hook before the captured map and mutex go out of scope.
    win32::SetCommSystemCallHook(nullptr);
    CloseHandle(port);
}

TEST_F(CommTest, APendingReadCompletesInGetOverlappedResult)
{
    HANDLE port = openPort("COM7");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    COMMTIMEOUTS timeouts{1000, 1000, 1000, 1000, 1000};
    ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
    OVERLAPPED overlapped{};
    BYTE bytes[3] = {};
    // count starts at 99 so that its overwrite by the completed read can be seen.
    DWORD count = 99;
    EXPECT_FALSE(ReadFile(port, bytes, 3, &count, &overlapped));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    // With bWait FALSE, an unfinished read reports ERROR_IO_INCOMPLETE. With TRUE below, the call
    // blocks until all three bytes arrive.
    EXPECT_FALSE(GetOverlappedResult(port, &overlapped, &count, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
    meter.Send({1, 2, 3});
    ASSERT_TRUE(GetOverlappedResult(port, &overlapped, &count, TRUE));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(bytes[2], 3);
    CloseHandle(port);
}

// Whether the purge lands before or during the wait, the wait ends at once
// (not at the read's time-out) and the caller learns why the read ended.
TEST_F(CommTest, AReadAbortedWhileWaitedForEndsAtOnceWithTheAbortCode)
{
    HANDLE port = openPort("COM7");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    // In COMMTIMEOUTS order this is a 20000 ms total read constant. The 5 s limit below therefore
    // shows the purge ended the read, not its time-out.
    COMMTIMEOUTS timeouts{0, 0, 20000, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
    OVERLAPPED overlapped{};
    BYTE byte = 0;
    DWORD count = 99;
    EXPECT_FALSE(ReadFile(port, &byte, 1, &count, &overlapped));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    // GetLastError is per thread, so the waiter captures its own code before returning it.
    auto waiter = std::async(std::launch::async, [&] {
        const BOOL done = GetOverlappedResult(port, &overlapped, &count, TRUE);
        return std::pair{done, GetLastError()};
    });
    // Not needed for the outcome: only gives the waiter a moment to block.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(PurgeComm(port, PURGE_RXABORT));
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto [done, error] = waiter.get();
    EXPECT_FALSE(done);
    EXPECT_EQ(error, ERROR_OPERATION_ABORTED);
    CloseHandle(port);
}

TEST_F(CommTest, AnUnpluggedDeviceEndsThePendingWaitAndFailsEveryCall)
{
    OVERLAPPED overlapped{};
    DWORD events = 0;
    HANDLE port = openWithPendingWait(overlapped, events);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    meter.Unplug();
    // Unplugging signals the pending wait's event. The wait then fails with
    // ERROR_DEVICE_NOT_CONNECTED, and every later call on the handle fails with that code too.
    EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 5000), WAIT_OBJECT_0);
    DWORD count;
    EXPECT_FALSE(GetOverlappedResult(port, &overlapped, &count, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    DWORD errors;
    COMSTAT status;
    EXPECT_FALSE(ClearCommError(port, &errors, &status));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_FALSE(WaitCommEvent(port, &events, &overlapped));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    BYTE byte;
    EXPECT_FALSE(ReadFile(port, &byte, 1, &count, &overlapped));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    CloseHandle(overlapped.hEvent);
    // Closing still succeeds on an unplugged port.
    EXPECT_TRUE(CloseHandle(port));
}

TEST_F(CommTest, ASeamMakesOneNamedCallFailWithTheChosenCode)
{
    HANDLE port = openPort("COM7");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    std::vector<std::string> calls;
    // The hook records each comm call by name, including the one that an injected fault makes
    // fail.
    win32::SetCommCallHook([&](const std::string &name) { calls.push_back(name); });
    // The fault fails only the next PurgeComm. The one after it succeeds, as the recorded sequence
    // shows.
    win32::FailCommCall("PurgeComm", ERROR_GEN_FAILURE);
    EXPECT_FALSE(PurgeComm(port, PURGE_RXCLEAR));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_TRUE(PurgeComm(port, PURGE_RXCLEAR));
    EXPECT_TRUE(SetCommMask(port, EV_RXCHAR));
    EXPECT_EQ(calls, (std::vector<std::string>{"PurgeComm", "PurgeComm", "SetCommMask"}));
    win32::ResetCommFaults();
    // Injected after closing the port, so the ERROR_ACCESS_DENIED below comes from the fault and
    // not from the port being held.
    win32::FailCommCall("CreateFileA", ERROR_ACCESS_DENIED);
    CloseHandle(port);
    EXPECT_EQ(openPort("COM7"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

} // namespace
