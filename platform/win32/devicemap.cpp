#include "win32/devicemap.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace win32 {

namespace {

struct AutomaticRange {
    unsigned first;
    const char *prefix;
};

constexpr unsigned kRangeSize = 32;
constexpr AutomaticRange kAutomaticRanges[] = {
    {1, "/dev/ttyS"},
    {33, "/dev/ttyUSB"},
    {65, "/dev/ttyACM"},
};

bool equalsIgnoringCase(std::string_view text, std::string_view upper)
{
    if (text.size() != upper.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i])
            return false;
    }
    return true;
}

std::optional<unsigned> parseDecimal(std::string_view digits)
{
    // No sign, no leading zero, and small enough that nothing overflows.
    if (digits.empty() || digits.size() > 6 || digits[0] == '0')
        return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

std::string automaticPath(unsigned number)
{
    for (const AutomaticRange &range : kAutomaticRanges) {
        if (number >= range.first && number < range.first + kRangeSize)
            return range.prefix + std::to_string(number - range.first);
    }
    return {};
}

bool exists(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Linux keeps /dev/ttyS<k> nodes for UARTs that are not there; the serial
// core reports those with type 0 (unknown port).
bool uartPresent(const std::string &device)
{
    const std::string name = device.substr(device.rfind('/') + 1);
    std::ifstream type("/sys/class/tty/" + name + "/type");
    int value = 0;
    if (!(type >> value))
        return true;
    return value != 0;
}

} // namespace

std::optional<unsigned> ParseCommDeviceName(std::string_view name)
{
    constexpr std::string_view kPrefix = "\\\\.\\";
    const bool prefixed = name.substr(0, kPrefix.size()) == kPrefix;
    if (prefixed)
        name.remove_prefix(kPrefix.size());
    if (name.size() < 4 || !equalsIgnoringCase(name.substr(0, 3), "COM"))
        return std::nullopt;
    auto number = parseDecimal(name.substr(3));
    if (!number)
        return std::nullopt;
    // Only COM1 to COM9 are DOS device names; higher numbers need "\\.\".
    if (!prefixed && *number > 9)
        return std::nullopt;
    return number;
}

std::string DeviceMapFolder()
{
    if (const char *folder = std::getenv("PM_SERIAL_DEVICE_MAP"); folder && *folder)
        return folder;
    const char *home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/power-meter/devices";
}

std::string CommDevicePath(unsigned number)
{
    const std::string link = DeviceMapFolder() + "/com" + std::to_string(number);
    std::error_code error;
    if (std::filesystem::is_symlink(link, error))
        return link;
    return automaticPath(number);
}

std::vector<SerialPortEntry> PresentSerialPorts()
{
    std::map<unsigned, std::string> ports;
    for (const AutomaticRange &range : kAutomaticRanges) {
        for (unsigned k = 0; k < kRangeSize; ++k) {
            const std::string device = range.prefix + std::to_string(k);
            if (exists(device) && (range.first != 1 || uartPresent(device)))
                ports[range.first + k] = device;
        }
    }
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(DeviceMapFolder(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() < 4 || name.compare(0, 3, "com") != 0)
            continue;
        auto number = parseDecimal(std::string_view(name).substr(3));
        std::error_code linkError;
        if (!number || !entry.is_symlink(linkError))
            continue;
        if (exists(entry.path().string()))
            ports[*number] = entry.path().string();
        else
            ports.erase(*number); // a broken link still hides the automatic device
    }
    std::vector<SerialPortEntry> list;
    for (auto &[number, device] : ports)
        list.push_back({number, device});
    return list;
}

} // namespace win32
