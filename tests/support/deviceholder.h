// Other programs that have a device open without locking it, each a process
// of our own user that runs until the object goes:
// - a terminal program or a modem prober, which only holds the device;
// - a pseudo-terminal bridge (as socat's PTY address makes one), which opens
//   a pseudo-terminal, keeps both of its ends and relays between it and
//   another device.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// A helper process that writes one line once it is ready and ends when its
// input ends.
class HelperProcess {
public:
    // Returns once the helper has written its line; throws when it ends
    // without one.
    explicit HelperProcess(const std::vector<std::string> &arguments);
    ~HelperProcess();
    HelperProcess(const HelperProcess &) = delete;
    HelperProcess &operator=(const HelperProcess &) = delete;

    // Ends the helper and waits until it has ended.
    void Release();

protected:
    const std::string &ReadyLine() const { return m_readyLine; }

private:
    pid_t m_pid = -1;
    int m_stdin = -1; // closing it ends the helper
    std::string m_readyLine;
};

// Opens the device for reading and writing and holds it.
class DeviceHolder : public HelperProcess {
public:
    explicit DeviceHolder(const std::string &device);
};

// One process that makes a pseudo-terminal through `multiplexer` (/dev/ptmx
// or /dev/pts/ptmx), keeps both of its ends open and relays bytes between
// that terminal and `farDevice` (the fake meter's terminal, say), as a
// network serial server's bridge relays to the meter.
class PtyBridge : public HelperProcess {
public:
    explicit PtyBridge(const std::string &farDevice, const std::string &multiplexer = "/dev/ptmx");

    // The bridge's terminal, the device a program opens to reach the far one.
    const std::string &DevicePath() const { return ReadyLine(); }
};

} // namespace testsupport
