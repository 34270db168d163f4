// A temporary device-map folder for tests: PM_SERIAL_DEVICE_MAP points at it
// while the object lives, and comN links in it name test devices.
#pragma once

#include <string>

namespace testsupport {

class DeviceMapFolder {
public:
    DeviceMapFolder();
    ~DeviceMapFolder();
    DeviceMapFolder(const DeviceMapFolder &) = delete;
    DeviceMapFolder &operator=(const DeviceMapFolder &) = delete;

    // COM<number> opens `device` from now on.
    void Link(unsigned number, const std::string &device);
    void Unlink(unsigned number);
    const std::string &Path() const { return m_path; }

private:
    std::string m_path;
    bool m_hadPrevious = false;
    std::string m_previous;
};

} // namespace testsupport
