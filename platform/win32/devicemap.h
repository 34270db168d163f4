// Where "COM<n>" lives on this machine.
//
// A folder of links com<n> (the environment variable PM_SERIAL_DEVICE_MAP,
// else ~/.config/power-meter/devices) names devices by number, from com1 to
// com99; a link there wins. Without a link the number is automatic: COM1-32
// are /dev/ttyS0-31, COM33-64 /dev/ttyUSB0-31, COM65-96 /dev/ttyACM0-31.
// The map offers COM1 to COM99 only: the port list reads at most two digits
// of a port's name, so a higher number would open another port.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// The highest port number the map offers.
inline constexpr unsigned kLastMappedPort = 99;

// The port number in a device name as Windows accepts it: "COM1" to "COM9",
// or "\\.\COM<n>" for any n (case-insensitive). Anything else, "COM0" and
// "COM10" without the prefix included, is no port.
std::optional<unsigned> ParseCommDeviceName(std::string_view name);

// The folder of links; empty when there is none (no variable and no home
// folder known).
std::string DeviceMapFolder();

// The device node for a port number; empty when the number has no place.
std::string CommDevicePath(unsigned number);

// Whether `path` (links followed) is the character device of a terminal,
// as the kernel's terminal drivers list them, other than the stand-ins for
// another terminal (/dev/tty, /dev/console, /dev/ptmx). Regular files,
// folders, FIFOs, /dev/null and links that lead nowhere are not.
bool IsTerminalDevice(const std::string &path);

struct SerialPortEntry {
    unsigned number;
    std::string device;
};

// The ports whose device is a terminal, by number: what the registry lists.
std::vector<SerialPortEntry> PresentSerialPorts();

} // namespace win32
