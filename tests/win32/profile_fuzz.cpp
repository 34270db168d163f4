// Random settings files against the private-profile parser and writer.
// Input: a section name, NUL, a key name, NUL, then the file's bytes.
#include "win32/profile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Names the writer can store and read back: no line breaks, no surrounding
// blanks (they are trimmed), nothing that would make the line a comment or a
// header, no '=' in a key and no ']' in a section.
bool storable(std::string_view name, bool isKey)
{
    if (name.empty() || name.find_first_of("\r\n") != std::string_view::npos)
        return false;
    const std::string_view blanks = " \t\r\v\f";
    if (blanks.find(name.front()) != std::string_view::npos || blanks.find(name.back()) != std::string_view::npos)
        return false;
    if (isKey)
        return name.front() != ';' && name.front() != '[' && name.find('=') == std::string_view::npos;
    return name.find(']') == std::string_view::npos;
}

bool sameNoCase(std::string_view a, std::string_view b)
{
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const size_t first = input.find('\0');
    const size_t second = first == std::string_view::npos ? first : input.find('\0', first + 1);
    if (second == std::string_view::npos) {
        // Plain text: the readers alone must cope with anything.
        if (const auto v = win32::FindProfileValue(input, "Section", "Language"))
            (void)win32::ProfileValueToInt(*v);
        return 0;
    }
    const std::string_view section = input.substr(0, first);
    const std::string_view key = input.substr(first + 1, second - first - 1);
    const std::string_view text = input.substr(second + 1);

    if (const auto v = win32::FindProfileValue(text, section, key))
        (void)win32::ProfileValueToInt(*v);
    if (!storable(section, false) || !storable(key, true))
        return 0;

    const std::string written = win32::SetProfileValue(text, section, key, "v42");
    const auto readBack = win32::FindProfileValue(written, section, key);
    check(readBack && *readBack == "v42");
    check(win32::SetProfileValue(written, section, key, "v42") == written);

    // Other keys read as before.
    static const std::string_view probes[][2] = {
        {"Section", "Language"}, {"Section", "wave1"}, {"Section1", "Item"}, {"a", "b"}};
    for (const auto &probe : probes) {
        if (sameNoCase(probe[0], section) && sameNoCase(probe[1], key))
            continue;
        check(win32::FindProfileValue(text, probe[0], probe[1]) ==
              win32::FindProfileValue(written, probe[0], probe[1]));
    }
    return 0;
}
