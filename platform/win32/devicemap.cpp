#include "win32/devicemap.h"

#include "win32/homefolder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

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

struct TerminalRange {
    unsigned major;
    unsigned firstMinor;
    unsigned lastMinor;
};

// The device numbers of the terminal drivers, from lines such as
// "serial  /dev/ttyS  4  64-95  serial" (name, node, major, minors, type).
// Drivers of type "system" stand for another terminal (the controlling
// one, the console) or make new ones (/dev/ptmx): they are left out. An
// empty result means the list cannot be read.
std::vector<TerminalRange> terminalRanges()
{
    std::vector<TerminalRange> ranges;
    std::ifstream drivers("/proc/tty/drivers");
    std::string line;
    while (std::getline(drivers, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        if (words.size() < 5 || words.back().rfind("system", 0) == 0)
            continue;
        const std::string &minors = words[words.size() - 2];
        TerminalRange range{};
        char dash = 0;
        std::istringstream numbers(words[words.size() - 3] + " " + minors);
        if (!(numbers >> range.major >> range.firstMinor))
            continue;
        range.lastMinor = range.firstMinor;
        if (numbers >> dash && !(dash == '-' && numbers >> range.lastMinor))
            continue;
        ranges.push_back(range);
    }
    return ranges;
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

bool isTerminal(const std::string &path, const std::vector<TerminalRange> &ranges)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    // Without the kernel's list every character device counts; opening
    // one that is no terminal still fails.
    if (ranges.empty())
        return true;
    const unsigned major = ::major(info.st_rdev);
    const unsigned minor = ::minor(info.st_rdev);
    for (const TerminalRange &range : ranges) {
        if (major == range.major && minor >= range.firstMinor && minor <= range.lastMinor)
            return true;
    }
    return false;
}

} // namespace

bool IsTerminalDevice(const std::string &path) { return isTerminal(path, terminalRanges()); }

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
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.config/power-meter/devices";
}

std::string CommDevicePath(unsigned number)
{
    if (number == 0 || number > kLastMappedPort)
        return {};
    if (const std::string folder = DeviceMapFolder(); !folder.empty()) {
        const std::string link = folder + "/com" + std::to_string(number);
        std::error_code error;
        if (std::filesystem::is_symlink(link, error))
            return link;
    }
    return automaticPath(number);
}

std::vector<SerialPortEntry> PresentSerialPorts()
{
    const std::vector<TerminalRange> terminals = terminalRanges();
    std::map<unsigned, std::string> ports;
    for (const AutomaticRange &range : kAutomaticRanges) {
        for (unsigned k = 0; k < kRangeSize; ++k) {
            const std::string device = range.prefix + std::to_string(k);
            if (isTerminal(device, terminals) && (range.first != 1 || uartPresent(device)))
                ports[range.first + k] = device;
        }
    }
    if (const std::string folder = DeviceMapFolder(); !folder.empty()) {
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (name.size() < 4 || name.compare(0, 3, "com") != 0)
                continue;
            auto number = parseDecimal(std::string_view(name).substr(3));
            std::error_code linkError;
            if (!number || *number > kLastMappedPort || !entry.is_symlink(linkError))
                continue;
            // A link to something that is no terminal (or to nothing) still
            // hides the automatic device of its number, as it does for
            // opening.
            if (isTerminal(entry.path().string(), terminals))
                ports[*number] = entry.path().string();
            else
                ports.erase(*number);
        }
    }
    std::vector<SerialPortEntry> list;
    for (auto &[number, device] : ports)
        list.push_back({number, device});
    return list;
}

} // namespace win32
