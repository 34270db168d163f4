// Where "COM<n>" lives on this machine.
//
// A folder of links com<n> (the environment variable PM_SERIAL_DEVICE_MAP,
// else ~/.config/power-meter/devices) names devices by number; a link there
// wins. Without a link the number is automatic: COM1-32 are /dev/ttyS0-31,
// COM33-64 /dev/ttyUSB0-31, COM65-96 /dev/ttyACM0-31.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// The port number in a device name as Windows accepts it: "COM1" to "COM9",
// or "\\.\COM<n>" for any n (case-insensitive). Anything else, "COM0" and
// "COM10" without the prefix included, is no port.
std::optional<unsigned> ParseCommDeviceName(std::string_view name);

std::string DeviceMapFolder();

// The device node for a port number; empty when the number has no place.
std::string CommDevicePath(unsigned number);

struct SerialPortEntry {
    unsigned number;
    std::string device;
};

// The ports whose device exists, by number: what the registry lists.
std::vector<SerialPortEntry> PresentSerialPorts();

} // namespace win32
