#include "win32/comm.h"

#include "win32/devicemap.h"
#include "win32/error.h"
#include "win32/handle.h"
#include "win32/sync.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDrainStep = 2; // ms
// The driver's input queue holds this many bytes, as a port's default
// input queue does on Windows.
constexpr size_t kInputQueueSize = 4096;

// --- test seam ---------------------------------------------------------------

struct PlannedFailure {
    DWORD code;
    int times;
};

std::mutex g_faultMutex;
std::map<std::string, PlannedFailure> g_faults;
std::function<void(const std::string &)> g_hook;
std::function<void(const std::string &)> g_systemCallHook;

// False (with the planned code as last error) when the test wants this call
// to fail.
bool callAllowed(const char *name)
{
    std::function<void(const std::string &)> hook;
    {
        std::lock_guard lock(g_faultMutex);
        hook = g_hook;
    }
    if (hook)
        hook(name);
    std::lock_guard lock(g_faultMutex);
    auto it = g_faults.find(name);
    if (it == g_faults.end())
        return true;
    SetLastError(it->second.code);
    if (--it->second.times <= 0)
        g_faults.erase(it);
    return false;
}

std::map<std::string, PlannedFailure> g_systemFaults; // errno values, under g_faultMutex
std::string g_processFolder = "/proc";                // under g_faultMutex

std::string processFolder()
{
    std::lock_guard lock(g_faultMutex);
    return g_processFolder;
}

// Runs one system call of a device unless the test wants it to fail, in
// which case errno is set and the result is -1, as a failing call gives.
template <typename Call>
int systemCall(const char *name, Call call)
{
    {
        std::lock_guard lock(g_faultMutex);
        if (g_systemCallHook)
            g_systemCallHook(name);
        auto it = g_systemFaults.find(name);
        if (it != g_systemFaults.end()) {
            const int planned = static_cast<int>(it->second.code);
            if (--it->second.times <= 0)
                g_systemFaults.erase(it);
            errno = planned;
            return -1;
        }
    }
    return call();
}

BOOL fail(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

// --- speeds ------------------------------------------------------------------

struct Speed {
    DWORD baud;
    speed_t code;
};

constexpr Speed kSpeeds[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

std::optional<speed_t> speedCode(DWORD baud)
{
    for (const Speed &speed : kSpeeds) {
        if (speed.baud == baud)
            return speed.code;
    }
    return std::nullopt;
}

DWORD baudOf(speed_t code)
{
    for (const Speed &speed : kSpeeds) {
        if (speed.code == code)
            return speed.baud;
    }
    return 0;
}

// --- the device --------------------------------------------------------------

class CommDevice;

// The pending WaitCommEvent, attached to the overlapped record's event.
class WaitSource final : public win32::EventSource {
public:
    explicit WaitSource(std::shared_ptr<CommDevice> device);
    int Fd() const override;
    void Poll() override;

private:
    std::shared_ptr<CommDevice> m_device;
};

struct Transfer {
    LPOVERLAPPED overlapped = nullptr;
    char *data = nullptr;
    DWORD length = 0;
    DWORD done = 0;
    DWORD status = ERROR_SUCCESS;
    std::optional<Clock::time_point> deadline;         // total time-out
    std::optional<std::chrono::milliseconds> interval; // between received bytes
    Clock::time_point lastByte;
    bool returnAtOnce = false; // read what is there, wait for nothing
};

struct EventWait {
    LPOVERLAPPED overlapped;
    LPDWORD eventMask;
    std::shared_ptr<win32::EventObject> event;
    std::shared_ptr<WaitSource> source;
};

class CommDevice final : public win32::KernelObject {
public:
    CommDevice(int fd, bool overlapped)
        : fd(fd), overlapped(overlapped), readWake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
          writeWake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
    }
    ~CommDevice() override
    {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        ::close(readWake);
        ::close(writeWake);
    }

    void OnClose() override
    {
        std::lock_guard lock(mutex);
        abortTransfer(read);
        abortTransfer(write);
        completeWait(ERROR_OPERATION_ABORTED, 0);
    }

    // Hang-up or error on the descriptor: the device is gone for good.
    bool checkLost()
    {
        bool readable = false;
        return checkLost(readable);
    }

    // The same, telling also whether bytes wait in the terminal.
    bool checkLost(bool &readable)
    {
        readable = false;
        if (lost)
            return true;
        pollfd p{fd, POLLIN, 0};
        if (systemCall("poll", [&] { return ::poll(&p, 1, 0); }) > 0) {
            readable = p.revents & POLLIN;
            if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
                lost = true;
        }
        return lost;
    }

    void noteErrno(int errnoValue)
    {
        if (win32::ErrorFromErrno(errnoValue) == ERROR_DEVICE_NOT_CONNECTED)
            lost = true;
    }

    // Fails the call with the code for errno; an errno that means the device
    // is gone marks it lost.
    BOOL failFromErrno()
    {
        const int error = errno;
        noteErrno(error);
        win32::SetLastErrorFromErrno(error);
        return FALSE;
    }

    void completeWait(DWORD status, DWORD events)
    {
        if (!wait)
            return;
        EventWait done = std::move(*wait);
        wait.reset();
        if (done.eventMask)
            *done.eventMask = events;
        done.overlapped->Internal = status;
        done.overlapped->InternalHigh = 0;
        if (done.event) {
            done.event->ClearSource(done.source.get());
            done.event->Set();
        }
    }

    // Completes the pending event wait when the descriptor has news.
    void pollWait(const WaitSource *source)
    {
        std::lock_guard lock(mutex);
        if (!wait || wait->source.get() != source)
            return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || p.revents == 0)
            return;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            lost = true;
            completeWait(ERROR_DEVICE_NOT_CONNECTED, 0);
        } else {
            completeWait(ERROR_SUCCESS, mask & (EV_RXCHAR | EV_RXFLAG));
        }
    }

    void abortTransfer(std::optional<Transfer> &transfer)
    {
        if (!transfer)
            return;
        transfer->overlapped->Internal = ERROR_OPERATION_ABORTED;
        transfer->overlapped->InternalHigh = transfer->done;
        transfer.reset();
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(wakeFdOf(transfer), &one, sizeof one);
    }

    // A thread waiting in finishTransfer for this slot polls it too, so that
    // a purge or close ends the wait at once instead of at the time-out. One
    // per slot: a waiter drains only its own wake-ups.
    int wakeFdOf(const std::optional<Transfer> &slot) const { return &slot == &write ? writeWake : readWake; }

    // Once the input queue is empty, moves what the terminal holds into it
    // in one read(): the driver receives. A read() per byte would cost a
    // system call per byte and, while the terminal's own buffer is full, a
    // wake-up of the kernel's worker per byte; so would topping the queue up
    // byte by byte. Returns what read() returned (-1 with errno set on
    // failure). A wait for received bytes ends once bytes are in the queue.
    ssize_t receive()
    {
        if (!input.empty())
            return 0;
        char bytes[kInputQueueSize];
        ssize_t n;
        do {
            n = ::read(fd, bytes, sizeof bytes);
        } while (n < 0 && errno == EINTR);
        if (n > 0) {
            input.insert(input.end(), bytes, bytes + n);
            completeWait(ERROR_SUCCESS, mask & (EV_RXCHAR | EV_RXFLAG));
        }
        return n;
    }

    // One step of a read: takes what is there. True when the read is over.
    bool progressRead(Transfer &t)
    {
        while (t.done < t.length) {
            if (!input.empty()) {
                const size_t taken = std::min<size_t>(input.size(), t.length - t.done);
                std::copy_n(input.begin(), taken, t.data + t.done);
                input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(taken));
                t.done += static_cast<DWORD>(taken);
                t.lastByte = Clock::now();
                continue;
            }
            const ssize_t n = receive();
            if (n > 0)
                continue;
            if (n < 0 && errno != EAGAIN) {
                noteErrno(errno);
                t.status = win32::ErrorFromErrno(errno);
                return true;
            }
            // No data. After a hang-up a terminal reads 0 for ever.
            if (checkLost()) {
                t.status = ERROR_DEVICE_NOT_CONNECTED;
                return true;
            }
            break;
        }
        if (t.done == t.length || t.returnAtOnce)
            return true;
        const auto now = Clock::now();
        if (t.deadline && now >= *t.deadline)
            return true;
        return t.interval && t.done > 0 && now - t.lastByte >= *t.interval;
    }

    bool progressWrite(Transfer &t)
    {
        while (t.done < t.length) {
            const ssize_t n = ::write(fd, t.data + t.done, t.length - t.done);
            if (n > 0) {
                t.done += static_cast<DWORD>(n);
                outputMayBeQueued = true;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN) {
                noteErrno(errno);
                t.status = win32::ErrorFromErrno(errno);
                return true;
            }
            break;
        }
        // Windows completes a write when its bytes have left the driver; a
        // terminal's write() only queues them.
        if (t.done == t.length && outputQueued() == 0)
            return true;
        return t.deadline && Clock::now() >= *t.deadline;
    }

    // Bytes written but not sent yet. A pseudo-terminal hands them to the
    // other side at once and reports none. Only our writes put bytes there
    // (the port is raw, so nothing is echoed, and opened exclusively): the
    // terminal is asked from a write on until it reports none left, and not
    // while the link only reads.
    int outputQueued()
    {
        if (!outputMayBeQueued)
            return 0;
        int queued = 0;
        if (systemCall("TIOCOUTQ", [&] { return ::ioctl(fd, TIOCOUTQ, &queued); }) != 0)
            return 0;
        outputMayBeQueued = queued > 0;
        return queued;
    }

    // Milliseconds until a time-out can end the transfer; -1 for none.
    static int waitMilliseconds(const Transfer &t)
    {
        std::optional<Clock::time_point> until = t.deadline;
        if (t.interval && t.done > 0) {
            const auto intervalEnd = t.lastByte + *t.interval;
            if (!until || intervalEnd < *until)
                until = intervalEnd;
        }
        if (!until)
            return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
        return left < 0 ? 0 : static_cast<int>(left);
    }

    // Runs a transfer to its end. The lock is released while polling so that
    // a purge from another thread can abort it.
    void finishTransfer(std::unique_lock<std::mutex> &lock, std::optional<Transfer> &slot, bool writing)
    {
        for (;;) {
            if (!slot)
                return; // aborted meanwhile
            if (progress(*slot, writing))
                return;
            pollfd fds[] = {{wakeFdOf(slot), POLLIN, 0}, {fd, static_cast<short>(writing ? POLLOUT : POLLIN), 0}};
            int timeout = waitMilliseconds(*slot);
            // A write that is only draining has no descriptor event to wait
            // for: look again shortly (a byte takes about 1 ms at 9600 baud).
            const bool draining = writing && slot->done == slot->length;
            if (draining && (timeout < 0 || timeout > kDrainStep))
                timeout = kDrainStep;
            lock.unlock();
            ::poll(fds, draining ? 1 : 2, timeout);
            lock.lock();
            uint64_t wakes;
            [[maybe_unused]] ssize_t drained = ::read(wakeFdOf(slot), &wakes, sizeof wakes);
        }
    }

    bool progress(Transfer &t, bool writing) { return writing ? progressWrite(t) : progressRead(t); }

    // Hands the result of a transfer that has ended to its caller and frees
    // the slot. An empty slot was aborted by a purge or a close meanwhile.
    static BOOL takeResult(std::optional<Transfer> &slot, LPDWORD count)
    {
        if (!slot)
            return fail(ERROR_OPERATION_ABORTED);
        const Transfer t = *slot;
        slot.reset();
        t.overlapped->Internal = t.status;
        t.overlapped->InternalHigh = t.done;
        if (count)
            *count = t.done;
        return t.status == ERROR_SUCCESS ? TRUE : fail(t.status);
    }

    Transfer makeTransfer(LPOVERLAPPED ov, char *data, DWORD length, bool writing) const
    {
        Transfer t;
        t.overlapped = ov;
        t.data = data;
        t.length = length;
        const auto now = Clock::now();
        t.lastByte = now;
        const DWORD multiplier = writing ? timeouts.WriteTotalTimeoutMultiplier : timeouts.ReadTotalTimeoutMultiplier;
        const DWORD constant = writing ? timeouts.WriteTotalTimeoutConstant : timeouts.ReadTotalTimeoutConstant;
        if (!writing && timeouts.ReadIntervalTimeout == MAXDWORD && multiplier == 0 && constant == 0) {
            t.returnAtOnce = true;
            return t;
        }
        if (multiplier != 0 || constant != 0)
            t.deadline = now + std::chrono::milliseconds(static_cast<uint64_t>(multiplier) * length + constant);
        if (!writing && timeouts.ReadIntervalTimeout != 0 && timeouts.ReadIntervalTimeout != MAXDWORD)
            t.interval = std::chrono::milliseconds(timeouts.ReadIntervalTimeout);
        return t;
    }

    BOOL startTransfer(LPOVERLAPPED ov, char *data, DWORD length, LPDWORD count, bool writing)
    {
        std::unique_lock lock(mutex);
        // Bytes in the input queue are the driver's already: a read of them
        // needs no look at the device. Its hang-up is noticed by the next
        // query of the queue (ClearCommError), or by the read that finds the
        // queue empty.
        const bool fromQueue = !writing && !input.empty();
        if (fromQueue ? lost : checkLost())
            return fail(ERROR_DEVICE_NOT_CONNECTED);
        std::optional<Transfer> &slot = writing ? write : read;
        if (overlapped && (ov == nullptr || slot))
            return fail(ERROR_INVALID_PARAMETER);
        OVERLAPPED local{};
        slot = makeTransfer(ov ? ov : &local, data, length, writing);
        if (!overlapped) {
            finishTransfer(lock, slot, writing);
        } else if (!progress(*slot, writing)) {
            ov->Internal = STATUS_PENDING;
            ov->InternalHigh = 0;
            if (count)
                *count = 0;
            return fail(ERROR_IO_PENDING);
        }
        return takeResult(slot, count);
    }

    const int fd;
    const bool overlapped;
    const int readWake;
    const int writeWake;
    std::mutex mutex;
    bool lost = false;
    DWORD mask = 0;
    COMMTIMEOUTS timeouts{};
    DCB dcb{};
    std::optional<Transfer> read;
    std::optional<Transfer> write;
    std::optional<EventWait> wait;
    std::deque<char> input; // received, not yet read
    bool outputMayBeQueued = false;
};

WaitSource::WaitSource(std::shared_ptr<CommDevice> device) : m_device(std::move(device)) {}

int WaitSource::Fd() const { return m_device->fd; }

void WaitSource::Poll() { m_device->pollWait(this); }

// The device behind a handle, unless the test seam fails the call first;
// null with the last error set otherwise.
std::shared_ptr<CommDevice> enter(const char *call, HANDLE handle)
{
    if (!callAllowed(call))
        return nullptr;
    auto object = win32::LookupHandleAs<CommDevice>(handle);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// The state of a freshly opened port, from the terminal's settings.
DCB initialState(const termios &settings)
{
    DCB state{};
    state.DCBlength = sizeof(DCB);
    state.fBinary = TRUE;
    state.fDtrControl = DTR_CONTROL_ENABLE;
    state.fRtsControl = RTS_CONTROL_ENABLE;
    state.fTXContinueOnXoff = TRUE;
    state.XonLim = 2048;
    state.XoffLim = 512;
    state.XonChar = 0x11;
    state.XoffChar = 0x13;
    state.BaudRate = baudOf(::cfgetospeed(&settings));
    switch (settings.c_cflag & CSIZE) {
    case CS5:
        state.ByteSize = 5;
        break;
    case CS6:
        state.ByteSize = 6;
        break;
    case CS7:
        state.ByteSize = 7;
        break;
    default:
        state.ByteSize = 8;
        break;
    }
    if (!(settings.c_cflag & PARENB))
        state.Parity = NOPARITY;
    else if (settings.c_cflag & CMSPAR)
        state.Parity = (settings.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        state.Parity = (settings.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    state.StopBits = (settings.c_cflag & CSTOPB) ? (state.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS) : ONESTOPBIT;
    state.fOutxCtsFlow = (settings.c_cflag & CRTSCTS) ? 1 : 0;
    state.fOutX = (settings.c_iflag & IXON) ? 1 : 0;
    state.fInX = (settings.c_iflag & IXOFF) ? 1 : 0;
    return state;
}

// Modem lines: a pseudo-terminal has none (ENOTTY), which is no failure.
// False with errno set when the line could not be set.
bool setModemLine(int fd, int line, bool on)
{
    const int result =
        systemCall(on ? "TIOCMBIS" : "TIOCMBIC", [&] { return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line); });
    return result == 0 || errno == ENOTTY;
}

// The pseudo-terminal multiplexer (/dev/ptmx, or /dev/pts/ptmx): each
// descriptor of it is the master side of one terminal.
const dev_t kPtyMultiplexer = makedev(5, 2);

// The index of a pseudo-terminal's slave side (its number in /dev/pts), or
// nothing for any other device. Slave sides are majors 136 to 143 counted on
// 256 minors at a time; kernels with wide minors keep them all under 136.
std::optional<unsigned> ptyIndex(dev_t device)
{
    const unsigned high = major(device);
    if (high < 136 || high > 143)
        return std::nullopt;
    return (high - 136) * 256 + minor(device);
}

// The terminal whose master side a descriptor is, as the kernel names it in
// the descriptor's fdinfo ("tty-index:").
std::optional<unsigned> masterIndexIn(const std::string &fdinfo)
{
    std::ifstream file(fdinfo);
    std::string line;
    while (std::getline(file, line)) {
        unsigned index;
        if (std::sscanf(line.c_str(), "tty-index: %u", &index) == 1)
            return index;
    }
    return std::nullopt;
}

// What one process has open of a terminal: the terminal, and its master.
struct Holding {
    bool terminal = false;
    bool master = false;
};

// What the process whose folder is `process` (/proc/<pid>) has open of the
// terminal `device`, whose pseudo-terminal index is `index` if it has one.
// Only descriptors whose link leads into /dev, where device nodes are, are
// asked about: the link's text comes from the kernel alone, while asking
// about the file it leads to reaches that file's own file system, and one
// that has stopped answering (a dead NFS or sshfs server) would hang the
// open.
Holding holdingOf(const std::string &process, dev_t device, std::optional<unsigned> index)
{
    Holding holding;
    DIR *descriptors = ::opendir((process + "/fd").c_str());
    if (!descriptors)
        return holding; // another user's process, or one that has just ended
    while (const dirent *entry = ::readdir(descriptors)) {
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(::dirfd(descriptors), entry->d_name, target, sizeof target - 1);
        if (length <= 0 || std::string_view(target, static_cast<size_t>(length)).substr(0, 5) != "/dev/")
            continue;
        struct stat info;
        if (::fstatat(::dirfd(descriptors), entry->d_name, &info, 0) != 0 || !S_ISCHR(info.st_mode))
            continue;
        if (info.st_rdev == device)
            holding.terminal = true;
        else if (index && info.st_rdev == kPtyMultiplexer &&
                 masterIndexIn(process + "/fdinfo/" + entry->d_name) == index)
            holding.master = true;
    }
    ::closedir(descriptors);
    return holding;
}

// Whether another process has `device` open: a program that opened it
// without a lock (a terminal program, a modem prober) would share its bytes
// with ours. Only the processes whose descriptors we may look at are seen:
// the user's own, or all of them for root. Our own process is left out; its
// opens meet the lock. The process that made a pseudo-terminal and holds its
// master side too (a bridge that relays the terminal's bytes to a network
// serial server or another port) is the terminal's other end, not a
// competitor.
bool heldByAnotherProcess(dev_t device)
{
    const std::string folder = processFolder();
    DIR *processes = ::opendir(folder.c_str());
    if (!processes)
        return false;
    const std::string self = std::to_string(::getpid());
    const std::optional<unsigned> index = ptyIndex(device);
    bool held = false;
    while (!held) {
        const dirent *process = ::readdir(processes);
        if (!process)
            break;
        const std::string pid = process->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self)
            continue;
        const Holding holding = holdingOf(folder + "/" + pid, device, index);
        held = holding.terminal && !holding.master;
    }
    ::closedir(processes);
    return held;
}

// Closes the descriptor of an open that CreateFileA gives up, failing it
// with `code`.
HANDLE abandonOpen(int fd, DWORD code)
{
    ::close(fd);
    SetLastError(code);
    return INVALID_HANDLE_VALUE;
}

} // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE)
{
    if (!callAllowed("CreateFileA"))
        return INVALID_HANDLE_VALUE;
    auto number = fileName ? win32::ParseCommDeviceName(fileName) : std::nullopt;
    if (!number || *number == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (creationDisposition != OPEN_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Only a terminal is a port: opening anything else (a FIFO, a tape
    // that rewinds on open) could block or have effects of its own.
    const std::string path = win32::CommDevicePath(*number);
    if (path.empty() || !win32::IsTerminalDevice(path)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // A node without hardware behind it (ENXIO, ENODEV) is no port; one
        // that another program holds exclusively (EBUSY) is denied, as
        // Windows denies a port that is in use.
        if (error == ENXIO || error == ENODEV)
            SetLastError(ERROR_FILE_NOT_FOUND);
        else if (error == EBUSY)
            SetLastError(ERROR_ACCESS_DENIED);
        else
            win32::SetLastErrorFromErrno(error);
        return INVALID_HANDLE_VALUE;
    }
    termios settings;
    struct stat info;
    if (!::isatty(fd) || ::tcgetattr(fd, &settings) != 0 || ::fstat(fd, &info) != 0)
        return abandonOpen(fd, ERROR_FILE_NOT_FOUND);
    // TIOCEXCL does not stop a second open by root; the lock does. Neither
    // sees a program that opened the device before us without locking it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || heldByAnotherProcess(info.st_rdev))
        return abandonOpen(fd, ERROR_ACCESS_DENIED);
    if (systemCall("TIOCEXCL", [&] { return ::ioctl(fd, TIOCEXCL); }) != 0)
        return abandonOpen(fd, win32::ErrorFromErrno(errno));
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    // A port left in canonical, echoing mode would mangle every frame.
    if (systemCall("tcsetattr", [&] { return ::tcsetattr(fd, TCSANOW, &settings); }) != 0)
        return abandonOpen(fd, win32::ErrorFromErrno(errno));
    // A terminal keeps what was written to it while nobody had it open; a
    // freshly opened Windows port starts empty.
    if (systemCall("tcflush", [&] { return ::tcflush(fd, TCIOFLUSH); }) != 0)
        return abandonOpen(fd, win32::ErrorFromErrno(errno));

    auto object = std::make_shared<CommDevice>(fd, (flagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0);
    object->dcb = initialState(settings);
    return win32::InsertHandle(std::move(object));
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped)
{
    auto dev = enter("ReadFile", file);
    if (!dev)
        return FALSE;
    return dev->startTransfer(overlapped, static_cast<char *>(buffer), bytesToRead, bytesRead, false);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped)
{
    auto dev = enter("WriteFile", file);
    if (!dev)
        return FALSE;
    // The data is only read; the transfer record is shared with reads.
    return dev->startTransfer(overlapped, static_cast<char *>(const_cast<void *>(buffer)), bytesToWrite, bytesWritten,
                              true);
}

BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD bytesTransferred, BOOL wait)
{
    auto dev = enter("GetOverlappedResult", file);
    if (!dev)
        return FALSE;
    if (!overlapped)
        return fail(ERROR_INVALID_PARAMETER);
    std::unique_lock lock(dev->mutex);
    auto finishFrom = [&](std::optional<Transfer> &slot, bool writing) -> BOOL {
        if (wait)
            dev->finishTransfer(lock, slot, writing);
        else if (!dev->progress(*slot, writing))
            return fail(ERROR_IO_INCOMPLETE);
        return CommDevice::takeResult(slot, bytesTransferred);
    };
    if (overlapped->Internal == STATUS_PENDING) {
        if (dev->read && dev->read->overlapped == overlapped)
            return finishFrom(dev->read, false);
        if (dev->write && dev->write->overlapped == overlapped)
            return finishFrom(dev->write, true);
        if (dev->wait && dev->wait->overlapped == overlapped) {
            HANDLE event = overlapped->hEvent;
            auto source = dev->wait->source;
            lock.unlock();
            if (!wait || event == nullptr) {
                source->Poll();
            } else {
                WaitForSingleObject(event, INFINITE);
            }
            lock.lock();
            if (overlapped->Internal == STATUS_PENDING)
                return fail(ERROR_IO_INCOMPLETE);
        }
    }
    if (bytesTransferred)
        *bytesTransferred = static_cast<DWORD>(overlapped->InternalHigh);
    const DWORD status = static_cast<DWORD>(overlapped->Internal);
    return status == ERROR_SUCCESS ? TRUE : fail(status);
}

BOOL SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts)
{
    auto dev = enter("SetCommTimeouts", file);
    if (!dev)
        return FALSE;
    if (!timeouts)
        return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(dev->mutex);
    dev->timeouts = *timeouts;
    return TRUE;
}

BOOL SetCommMask(HANDLE file, DWORD eventMask)
{
    auto dev = enter("SetCommMask", file);
    if (!dev)
        return FALSE;
    std::lock_guard lock(dev->mutex);
    dev->mask = eventMask;
    // As on Windows, a pending wait ends at once with no events.
    dev->completeWait(ERROR_SUCCESS, 0);
    return TRUE;
}

BOOL GetCommMask(HANDLE file, LPDWORD eventMask)
{
    auto dev = enter("GetCommMask", file);
    if (!dev)
        return FALSE;
    if (!eventMask)
        return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(dev->mutex);
    *eventMask = dev->mask;
    return TRUE;
}

BOOL GetCommState(HANDLE file, LPDCB dcb)
{
    auto dev = enter("GetCommState", file);
    if (!dev)
        return FALSE;
    if (!dcb)
        return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(dev->mutex);
    termios settings;
    if (::tcgetattr(dev->fd, &settings) != 0) {
        return dev->failFromErrno();
    }
    // The state last set: a pseudo-terminal forces 8 data bits and no
    // parity in its own settings, whatever was asked.
    *dcb = dev->dcb;
    return TRUE;
}

BOOL SetCommState(HANDLE file, LPDCB dcb)
{
    auto dev = enter("SetCommState", file);
    if (!dev)
        return FALSE;
    if (!dcb)
        return fail(ERROR_INVALID_PARAMETER);
    const auto speed = speedCode(dcb->BaudRate);
    if (!speed || dcb->ByteSize < 5 || dcb->ByteSize > 8 || dcb->Parity > SPACEPARITY || dcb->StopBits > TWOSTOPBITS)
        return fail(ERROR_INVALID_PARAMETER);
    if ((dcb->StopBits == ONE5STOPBITS) != (dcb->ByteSize == 5 && dcb->StopBits != ONESTOPBIT))
        return fail(ERROR_INVALID_PARAMETER);

    std::lock_guard lock(dev->mutex);
    termios settings;
    if (::tcgetattr(dev->fd, &settings) != 0) {
        return dev->failFromErrno();
    }
    ::cfsetispeed(&settings, *speed);
    ::cfsetospeed(&settings, *speed);
    constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    settings.c_cflag |= kSizes[dcb->ByteSize - 5] | CLOCAL | CREAD;
    switch (dcb->Parity) {
    case ODDPARITY:
        settings.c_cflag |= PARENB | PARODD;
        break;
    case EVENPARITY:
        settings.c_cflag |= PARENB;
        break;
    case MARKPARITY:
        settings.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case SPACEPARITY:
        settings.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    if (dcb->StopBits != ONESTOPBIT)
        settings.c_cflag |= CSTOPB;
    if (dcb->fOutxCtsFlow || dcb->fRtsControl == RTS_CONTROL_HANDSHAKE)
        settings.c_cflag |= CRTSCTS;
    settings.c_iflag &= ~(IXON | IXOFF | INPCK);
    if (dcb->fOutX)
        settings.c_iflag |= IXON;
    if (dcb->fInX)
        settings.c_iflag |= IXOFF;
    if (dcb->fParity && dcb->Parity != NOPARITY)
        settings.c_iflag |= INPCK;
    settings.c_cc[VSTART] = static_cast<cc_t>(dcb->XonChar);
    settings.c_cc[VSTOP] = static_cast<cc_t>(dcb->XoffChar);
    if (::tcsetattr(dev->fd, TCSANOW, &settings) != 0) {
        return dev->failFromErrno();
    }
    if (dcb->fRtsControl != RTS_CONTROL_HANDSHAKE &&
        !setModemLine(dev->fd, TIOCM_RTS, dcb->fRtsControl != RTS_CONTROL_DISABLE))
        return dev->failFromErrno();
    if (dcb->fDtrControl != DTR_CONTROL_HANDSHAKE &&
        !setModemLine(dev->fd, TIOCM_DTR, dcb->fDtrControl != DTR_CONTROL_DISABLE))
        return dev->failFromErrno();
    dev->dcb = *dcb;
    return TRUE;
}

BOOL BuildCommDCBA(LPCSTR definition, LPDCB dcb)
{
    if (!callAllowed("BuildCommDCBA"))
        return FALSE;
    if (!definition || !dcb)
        return fail(ERROR_INVALID_PARAMETER);
    DCB result = *dcb;
    std::istringstream words{std::string(definition)};
    std::string word;
    bool any = false;
    while (words >> word) {
        const size_t equals = word.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == word.size())
            return fail(ERROR_INVALID_PARAMETER);
        std::string key = word.substr(0, equals);
        std::string value = word.substr(equals + 1);
        for (char &c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char &c : value)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (key == "baud") {
            if (value.size() > 7 || value.find_first_not_of("0123456789") != std::string::npos)
                return fail(ERROR_INVALID_PARAMETER);
            result.BaudRate = static_cast<DWORD>(std::stoul(value));
            if (result.BaudRate == 0)
                return fail(ERROR_INVALID_PARAMETER);
        } else if (key == "parity") {
            static const std::string kLetters = "noems";
            const size_t index = value.size() == 1 ? kLetters.find(value[0]) : std::string::npos;
            if (index == std::string::npos)
                return fail(ERROR_INVALID_PARAMETER);
            constexpr BYTE kParities[] = {NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY, SPACEPARITY};
            result.Parity = kParities[index];
            result.fParity = result.Parity != NOPARITY;
        } else if (key == "data") {
            if (value.size() != 1 || value[0] < '5' || value[0] > '8')
                return fail(ERROR_INVALID_PARAMETER);
            result.ByteSize = static_cast<BYTE>(value[0] - '0');
        } else if (key == "stop") {
            if (value == "1")
                result.StopBits = ONESTOPBIT;
            else if (value == "1.5")
                result.StopBits = ONE5STOPBITS;
            else if (value == "2")
                result.StopBits = TWOSTOPBITS;
            else
                return fail(ERROR_INVALID_PARAMETER);
        } else {
            return fail(ERROR_INVALID_PARAMETER);
        }
        any = true;
    }
    if (!any)
        return fail(ERROR_INVALID_PARAMETER);
    if (result.BaudRate == 110 && result.StopBits == ONESTOPBIT)
        result.StopBits = TWOSTOPBITS;
    result.fOutX = FALSE;
    result.fInX = FALSE;
    result.fOutxCtsFlow = FALSE;
    result.fOutxDsrFlow = FALSE;
    *dcb = result;
    return TRUE;
}

BOOL PurgeComm(HANDLE file, DWORD flags)
{
    auto dev = enter("PurgeComm", file);
    if (!dev)
        return FALSE;
    if (flags & ~(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
        return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(dev->mutex);
    if (flags & PURGE_TXABORT)
        dev->abortTransfer(dev->write);
    if (flags & PURGE_RXABORT)
        dev->abortTransfer(dev->read);
    // Bytes of completed writes have been sent (see progressWrite) and stay
    // sent: only what still waits in the output queue is discarded. On a
    // pseudo-terminal a flush of the output would instead throw away bytes
    // the other side has not read yet.
    const bool tx = (flags & PURGE_TXCLEAR) && dev->outputQueued() > 0;
    const bool rx = flags & PURGE_RXCLEAR;
    if (rx)
        dev->input.clear();
    if ((tx || rx) && ::tcflush(dev->fd, tx && rx ? TCIOFLUSH : tx ? TCOFLUSH : TCIFLUSH) != 0) {
        return dev->failFromErrno();
    }
    return TRUE;
}

BOOL WaitCommEvent(HANDLE file, LPDWORD eventMask, LPOVERLAPPED overlapped)
{
    auto dev = enter("WaitCommEvent", file);
    if (!dev)
        return FALSE;
    std::unique_lock lock(dev->mutex);
    bool readable = false;
    if (dev->checkLost(readable))
        return fail(ERROR_DEVICE_NOT_CONNECTED);
    // Only one wait at a time, and only for events that can occur.
    if (dev->wait || !(dev->mask & (EV_RXCHAR | EV_RXFLAG)) || (dev->overlapped && !overlapped))
        return fail(ERROR_INVALID_PARAMETER);
    if (readable && dev->input.empty() && dev->receive() < 0 && errno != EAGAIN)
        return dev->failFromErrno();
    const bool waiting = !dev->input.empty();
    std::shared_ptr<win32::EventObject> event;
    if (overlapped && overlapped->hEvent) {
        event = win32::LookupHandleAs<win32::EventObject>(overlapped->hEvent);
        if (!event)
            return fail(ERROR_INVALID_HANDLE);
    }
    const DWORD events = dev->mask & (EV_RXCHAR | EV_RXFLAG);
    if (waiting) {
        if (eventMask)
            *eventMask = events;
        if (overlapped) {
            overlapped->Internal = ERROR_SUCCESS;
            overlapped->InternalHigh = 0;
        }
        if (event)
            event->Set();
        return TRUE;
    }
    OVERLAPPED local{};
    auto source = std::make_shared<WaitSource>(dev);
    dev->wait = EventWait{overlapped ? overlapped : &local, eventMask, event, source};
    dev->wait->overlapped->Internal = STATUS_PENDING;
    if (event) {
        event->Reset();
        event->SetSource(source);
    }
    if (dev->overlapped)
        return fail(ERROR_IO_PENDING);

    // A handle opened without FILE_FLAG_OVERLAPPED waits here.
    while (dev->wait && dev->wait->overlapped == &local) {
        pollfd p{dev->fd, POLLIN, 0};
        lock.unlock();
        ::poll(&p, 1, -1);
        source->Poll();
        lock.lock();
    }
    return local.Internal == ERROR_SUCCESS ? TRUE : fail(static_cast<DWORD>(local.Internal));
}

BOOL ClearCommError(HANDLE file, LPDWORD errors, LPCOMSTAT status)
{
    auto dev = enter("ClearCommError", file);
    if (!dev)
        return FALSE;
    std::lock_guard lock(dev->mutex);
    bool readable = false;
    if (dev->checkLost(readable))
        return fail(ERROR_DEVICE_NOT_CONNECTED);
    // Received and not yet read: the queue's bytes and those the terminal
    // still holds. The terminal is asked for its count only when it holds
    // bytes that a refill of the queue has not taken: a refill that took
    // less than the queue holds has emptied it.
    int held = 0;
    if (readable) {
        const bool refill = dev->input.empty();
        const ssize_t taken = dev->receive();
        if (taken < 0 && errno != EAGAIN)
            return dev->failFromErrno();
        const bool emptied = refill && taken >= 0 && static_cast<size_t>(taken) < kInputQueueSize;
        if (!emptied && systemCall("FIONREAD", [&] { return ::ioctl(dev->fd, FIONREAD, &held); }) != 0)
            return dev->failFromErrno();
    }
    if (errors)
        *errors = 0;
    if (status) {
        *status = COMSTAT{};
        status->cbInQue = static_cast<DWORD>(dev->input.size()) + static_cast<DWORD>(held);
        status->cbOutQue = static_cast<DWORD>(dev->outputQueued());
    }
    return TRUE;
}

namespace win32 {

void FailCommCall(const std::string &name, DWORD code, int times)
{
    std::lock_guard lock(g_faultMutex);
    g_faults[name] = PlannedFailure{code, times};
}

void SetCommCallHook(std::function<void(const std::string &name)> hook)
{
    std::lock_guard lock(g_faultMutex);
    g_hook = std::move(hook);
}

void FailCommSystemCall(const std::string &name, int errnoValue, int times)
{
    std::lock_guard lock(g_faultMutex);
    g_systemFaults[name] = PlannedFailure{static_cast<DWORD>(errnoValue), times};
}

void SetProcessFolderForTesting(const std::string &folder)
{
    std::lock_guard lock(g_faultMutex);
    g_processFolder = folder.empty() ? "/proc" : folder;
}

void SetCommSystemCallHook(std::function<void(const std::string &name)> hook)
{
    std::lock_guard lock(g_faultMutex);
    g_systemCallHook = std::move(hook);
}

void ResetCommFaults()
{
    std::lock_guard lock(g_faultMutex);
    g_faults.clear();
    g_systemFaults.clear();
    g_hook = nullptr;
    g_processFolder = "/proc";
    g_systemCallHook = nullptr;
}

} // namespace win32
