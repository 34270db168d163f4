// Another program that has a device open without locking it, as a terminal
// program or a modem prober would: a shell of our own user that opens the
// device for reading and writing and keeps it open until the object goes.
#pragma once

#include <string>
#include <sys/types.h>

namespace testsupport {

class DeviceHolder {
public:
    // Returns once the holder has the device open.
    explicit DeviceHolder(const std::string &device);
    ~DeviceHolder();
    DeviceHolder(const DeviceHolder &) = delete;
    DeviceHolder &operator=(const DeviceHolder &) = delete;

    // Lets go of the device and waits until the holder has ended.
    void Release();

private:
    pid_t m_pid = -1;
    int m_stdin = -1; // closing it ends the holder
};

} // namespace testsupport
