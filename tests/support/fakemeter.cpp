/*
 * Plays the meter's end of a pseudo-terminal. A background thread polls the master side and a wake
 * eventfd, appends every received byte to a log, cuts request frames out of it and hands each
 * frame to the request handler outside the lock. Public calls queue outgoing items or set up a
 * repeating stream under one mutex, then signal the eventfd so the thread plans its poll timeout
 * again. The thread writes due queue items in order, then stream bytes, and only when the line
 * reports room. Stop must run before the descriptors close, and both the destructor and Unplug
 * call it first.
 */
#include "fakemeter.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace testsupport {

namespace {
constexpr uint8_t kFrameStart = 0xAA;
constexpr uint8_t kRequestTag = 0xCC;
constexpr uint8_t kFrameEnd = 0xBB;
} // namespace

// New bytes join any partial frame held from earlier calls. The scan then yields every complete
// 10-byte frame that starts AA CC and ends BB, and keeps only the unconsumed tail.
std::vector<RequestFrame> RequestFrameSplitter::Feed(const uint8_t *data, size_t size)
{
    std::vector<RequestFrame> frames;
    m_pending.insert(m_pending.end(), data, data + size);
    size_t start = 0;
    for (;;) {
        while (start < m_pending.size() && m_pending[start] != kFrameStart)
            ++start;
        // With fewer than two bytes left the tag cannot be checked yet, so a lone start byte stays
        // pending for the next call.
        if (m_pending.size() - start < 2)
            break;
        // A start byte without the request tag is dropped one byte at a time, so a frame that
        // begins inside a rejected one is still found.
        if (m_pending[start + 1] != kRequestTag) {
            ++start;
            continue;
        }
        // The frame is incomplete, so it stays pending until more bytes arrive.
        if (m_pending.size() - start < 10)
            break;
        // A wrong end byte drops only the start byte. For example, with AA CC at offset 0 and a
        // full frame at offsets 2..11, offset 0 is rejected if its byte 9 is not BB, and the frame
        // at 2 is then found.
        if (m_pending[start + 9] != kFrameEnd) {
            ++start;
            continue;
        }
        RequestFrame frame;
        std::copy_n(m_pending.begin() + static_cast<long>(start), 10, frame.begin());
        frames.push_back(frame);
        start += 10;
    }
    // Everything before start has been consumed or cannot begin a frame, so what remains is at
    // most one partial frame.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(start));
    return frames;
}

FakeMeter::FakeMeter()
{
    termios raw{};
    ::cfmakeraw(&raw);
    // Raw mode passes bytes through unchanged, with no echo, line editing or translation. CLOCAL
    // ignores the modem lines and CREAD enables the receiver.
    raw.c_cflag |= CLOCAL | CREAD;
    char name[128];
    // openpty returns both descriptors and the slave's name, which becomes DevicePath. The master
    // is then made non-blocking, so a full line makes write return early instead of blocking while
    // the mutex is held.
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    m_devicePath = name;
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    // Writing any value to this counter makes poll return, so the thread recomputes its plan.
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The thread starts only after every descriptor it polls exists.
    m_thread = std::thread(&FakeMeter::Run, this);
}

FakeMeter::~FakeMeter()
{
    // Stop joins the thread before its descriptors close. m_master is -1 after Unplug, so it is
    // not closed twice.
    Stop();
    if (m_master >= 0)
        ::close(m_master);
    ::close(m_slave);
    ::close(m_wake);
}

void FakeMeter::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the mutex and then the thread is woken, because a poll with no
        // timeout would otherwise wait forever.
        m_stop = true;
    }
    Wake();
    // The joinable check makes a second Stop, from Unplug and then the destructor, do nothing.
    if (m_thread.joinable())
        m_thread.join();
}

void FakeMeter::Wake()
{
    const uint64_t one = 1;
    // The result is ignored, because the counter only needs to become non-zero.
    [[maybe_unused]] ssize_t written = ::write(m_wake, &one, sizeof one);
}

void FakeMeter::SetRequestHandler(RequestHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void FakeMeter::Send(Bytes bytes) { SendAfter(std::chrono::milliseconds(0), std::move(bytes)); }

void FakeMeter::SendAfter(std::chrono::milliseconds delay, Bytes bytes)
{
    {
        std::lock_guard lock(m_mutex);
        // Example: after SendAfter(100ms, A), a Send(B) gets A's due time, so both go out at about
        // 100 ms with A first.
        auto due = std::chrono::steady_clock::now() + delay;
        // Never before what was queued earlier: the line keeps the order.
        if (!m_outgoing.empty() && m_outgoing.back().due > due)
            due = m_outgoing.back().due;
        m_outgoing.push_back({due, std::move(bytes)});
    }
    Wake();
}

void FakeMeter::SendPaced(const Bytes &bytes, std::chrono::milliseconds gap)
{
    // Byte k is due k times gap after its own call's now. For example, three bytes with a 10 ms
    // gap are due at about 0, 10 and 20 ms.
    std::chrono::milliseconds delay(0);
    for (uint8_t byte : bytes) {
        SendAfter(delay, Bytes{byte});
        delay += gap;
    }
}

bool FakeMeter::AllSent() const
{
    std::lock_guard lock(m_mutex);
    // The front item leaves the queue only after its last byte is written. Stream bytes are not
    // queued, so they never affect this result.
    return m_outgoing.empty();
}

void FakeMeter::StartStreaming(Bytes pattern, std::chrono::milliseconds gap, std::chrono::milliseconds limit)
{
    // An empty pattern would make Run's modulo divide by zero.
    if (pattern.empty())
        throw std::invalid_argument("a stream needs bytes");
    {
        std::lock_guard lock(m_mutex);
        m_streaming = true;
        m_streamCut = false;
        m_streamPattern = std::move(pattern);
        m_streamOffset = 0;
        m_streamGap = gap;
        // The first stream byte is due at once.
        m_streamDue = std::chrono::steady_clock::now();
        // Adding the maximum duration to now would overflow, so a maximum limit means the stream
        // never ends.
        m_streamEnd = limit == std::chrono::milliseconds::max() ? std::chrono::steady_clock::time_point::max()
                                                                : m_streamDue + limit;
    }
    Wake();
}

bool FakeMeter::StreamCut() const
{
    std::lock_guard lock(m_mutex);
    return m_streamCut;
}

Bytes FakeMeter::Received() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock.
    return m_received;
}

std::vector<RequestFrame> FakeMeter::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool FakeMeter::WaitForReceived(size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    // If the condition is already met, this returns at once. Run notifies after each read that
    // adds bytes.
    return m_changed.wait_for(lock, limit, [&] { return m_received.size() >= count; });
}

void FakeMeter::Unplug()
{
    // The thread stops before the master closes, so it never polls or writes a closed descriptor.
    // After this call nothing more is sent or received.
    Stop();
    std::lock_guard lock(m_mutex);
    ::close(m_master);
    m_master = -1;
}

void FakeMeter::Run()
{
    using Clock = std::chrono::steady_clock;
    uint8_t buffer[4096];
    for (;;) {
        // A timeout of -1 makes poll wait with no limit, until data, room or a wake arrives.
        int timeout = -1;
        bool wantWrite = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            const auto now = Clock::now();
            // The end is checked on every pass, and the cut flag lets a test see that the limit
            // was reached.
            if (m_streaming && m_streamEnd <= now) {
                m_streaming = false;
                m_streamCut = true;
            }
            const auto wakeAt = [&](Clock::time_point due) {
                // Rounding up means the thread never wakes early. For example, 2.3 ms left becomes
                // 3, so the next pass finds the item due instead of spinning with a timeout of 0.
                const int wait = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(due - now).count());
                timeout = timeout < 0 ? wait : std::min(timeout, wait);
            };
            // The earliest of the next queued item and the stream's next byte.
            const auto plan = [&](Clock::time_point due) {
                if (due <= now)
                    wantWrite = true;
                else
                    wakeAt(due);
            };
            if (!m_outgoing.empty())
                plan(m_outgoing.front().due);
            if (m_streaming)
                plan(m_streamDue);
            // When something is already due, poll waits for the line to take bytes. Only the
            // stream's end, set below, can then add a timer.
            if (wantWrite)
                timeout = -1;
            // The safety stop comes also while the line takes nothing.
            if (m_streaming && m_streamEnd != Clock::time_point::max())
                wakeAt(m_streamEnd);
        }
        // POLLOUT is asked for only while a write is due; a writable line would otherwise make
        // poll return at once, over and over.
        pollfd fds[2] = {{m_master, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}, {m_wake, POLLIN, 0}};
        // EINTR just starts the loop again; any other poll error ends the thread.
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN) {
            uint64_t value;
            // Reading clears the counter, so the next poll can block again.
            [[maybe_unused]] ssize_t read = ::read(m_wake, &value, sizeof value);
        }
        if (fds[0].revents & POLLIN) {
            // A read of zero or an error is ignored, and the loop goes on.
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                std::vector<RequestFrame> frames;
                RequestHandler handler;
                {
                    std::lock_guard lock(m_mutex);
                    m_received.insert(m_received.end(), buffer, buffer + n);
                    frames = m_splitter.Feed(buffer, static_cast<size_t>(n));
                    m_requests.insert(m_requests.end(), frames.begin(), frames.end());
                    // The handler is copied under the lock and called after the lock is released,
                    // so it can call Send, which takes the same mutex, without deadlock.
                    handler = m_handler;
                }
                m_changed.notify_all();
                if (handler) {
                    for (const RequestFrame &frame : frames)
                        handler(*this, frame);
                }
            }
        }
        if (wantWrite && (fds[0].revents & POLLOUT)) {
            std::lock_guard lock(m_mutex);
            // Due items go out one after another while the line takes them.
            while (!m_outgoing.empty() && m_outgoing.front().due <= Clock::now()) {
                Outgoing &front = m_outgoing.front();
                const size_t left = front.bytes.size() - m_outgoingOffset;
                // An item with no bytes writes nothing and is popped at once.
                const ssize_t n = left ? ::write(m_master, front.bytes.data() + m_outgoingOffset, left) : 0;
                // A failed write, such as a full line, keeps the item for the next POLLOUT.
                if (n < 0)
                    break;
                m_outgoingOffset += static_cast<size_t>(n);
                // After a partial write the offset is kept, and the rest goes out when the line
                // has room again.
                if (m_outgoingOffset < front.bytes.size())
                    break;
                m_outgoing.pop_front();
                m_outgoingOffset = 0;
            }
            if (m_streaming && m_streamDue <= Clock::now()) {
                // One byte after a gap; without one, as much as the line
                // takes now, and the rest when it has room again.
                uint8_t burst[4096];
                // With a gap, one byte goes out per due time. With no gap, 4096 bytes are filled
                // from the pattern starting at the offset.
                const size_t size = m_streamGap.count() > 0 ? 1 : sizeof burst;
                for (size_t i = 0; i < size; ++i)
                    burst[i] = m_streamPattern[(m_streamOffset + i) % m_streamPattern.size()];
                const ssize_t n = ::write(m_master, burst, size);
                if (n > 0) {
                    // The offset advances by what was actually written. For example, a 3-byte
                    // pattern at offset 2 with 5 bytes written moves to (2+5)%3 = 1.
                    m_streamOffset = (m_streamOffset + static_cast<size_t>(n)) % m_streamPattern.size();
                    m_streamDue = Clock::now() + m_streamGap;
                }
            }
        }
    }
}

} // namespace testsupport
