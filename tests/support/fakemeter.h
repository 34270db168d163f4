// A stand-in for the power meter on the far end of a serial line: the master
// side of a pseudo-terminal whose slave side the program opens as its COM
// port. It records every byte it receives, splits them into request frames,
// sends bytes (now or after a delay) and can be unplugged.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// A request frame of the host: AA CC command p1..p6 BB.
using RequestFrame = std::array<uint8_t, 10>;

// Cuts a received byte stream into request frames. Bytes that cannot start a
// frame are skipped, as the meter resynchronises on the start bytes.
class RequestFrameSplitter {
public:
    std::vector<RequestFrame> Feed(const uint8_t *data, size_t size);

private:
    Bytes m_pending;
};

class FakeMeter {
public:
    // Called on the meter's own thread for each request frame received; a
    // protocol answers here with Send().
    using RequestHandler = std::function<void(FakeMeter &meter, const RequestFrame &frame)>;

    FakeMeter();
    ~FakeMeter();
    FakeMeter(const FakeMeter &) = delete;
    FakeMeter &operator=(const FakeMeter &) = delete;

    // The device node the program opens.
    const std::string &DevicePath() const { return m_devicePath; }

    void SetRequestHandler(RequestHandler handler);

    void Send(Bytes bytes);
    void SendAfter(std::chrono::milliseconds delay, Bytes bytes);
    // Each byte on its own, `gap` apart, as a slow line delivers them.
    void SendPaced(const Bytes &bytes, std::chrono::milliseconds gap);
    // True once everything queued so far has gone into the line.
    bool AllSent() const;
    // Sends the bytes of `pattern` one after another, over and over, `gap`
    // apart, for as long as the meter lives: a line that is still busy
    // whenever the program looks. With no gap the meter writes as fast as
    // the line takes the bytes, faster than any program reads them one at a
    // time. `limit` is a safety stop that keeps a program that waits for the
    // stream to end from hanging a test: StreamCut() tells whether the
    // stream ran into it.
    void StartStreaming(Bytes pattern, std::chrono::milliseconds gap,
                        std::chrono::milliseconds limit = std::chrono::milliseconds::max());
    bool StreamCut() const;

    Bytes Received() const;
    std::vector<RequestFrame> Requests() const;
    // Waits until at least `count` bytes have been received; the limit is
    // generous, as a loaded machine is slow and a met wait returns at once.
    bool WaitForReceived(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

    // Pulls the cable: the master side closes, the program's side hangs up.
    void Unplug();

private:
    struct Outgoing {
        std::chrono::steady_clock::time_point due;
        Bytes bytes;
    };

    void Run();
    void Wake();
    void Stop();

    int m_master = -1;
    int m_slave = -1; // held so the line does not hang up between opens
    int m_wake = -1;
    std::string m_devicePath;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Bytes m_received;
    std::vector<RequestFrame> m_requests;
    RequestFrameSplitter m_splitter;
    std::deque<Outgoing> m_outgoing; // in order of due time
    size_t m_outgoingOffset = 0;     // bytes of the front item already written
    bool m_streaming = false;
    Bytes m_streamPattern;
    size_t m_streamOffset = 0; // the pattern's next byte
    std::chrono::milliseconds m_streamGap{0};
    std::chrono::steady_clock::time_point m_streamDue;
    std::chrono::steady_clock::time_point m_streamEnd;
    bool m_streamCut = false;
    RequestHandler m_handler;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace testsupport
