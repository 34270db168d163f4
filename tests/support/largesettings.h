// A large settings file with what the program reads at its top: `head`, then
// the wavelength keys wave1=1001 to wave220=1220, then comment lines up to
// 900 KB (within the 1 MiB a settings file may have).
#pragma once

#include <string>

namespace testsupport {

inline std::string WaveKeysAtTheTopOfALargeFile(const std::string &head)
{
    std::string text = head;
    for (int k = 1; k <= 220; ++k)
        text += "wave" + std::to_string(k) + "=" + std::to_string(1000 + k) + "\n";
    while (text.size() < 900 * 1024)
        text += "; " + std::string(78, 'c') + "\n";
    return text;
}

} // namespace testsupport
