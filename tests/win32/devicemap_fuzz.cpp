// Random device names through the parser that CreateFileA uses to find a
// port number: whatever it accepts must read as a COM port of the two forms
// Windows knows, with a number from 1 up.
#include "win32/devicemap.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t k = 0; k < prefix.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(text[k])) != prefix[k])
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view name(reinterpret_cast<const char *>(data), size);
    const auto number = win32::ParseCommDeviceName(name);
    if (!number)
        return 0;
    const bool plain = StartsWithNoCase(name, "COM") && name.size() == 4;
    const bool prefixed = StartsWithNoCase(name, "\\\\.\\COM");
    if (*number == 0 || !(plain || prefixed) || (plain && *number > 9))
        __builtin_trap();
    return 0;
}
