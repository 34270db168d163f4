// Excel's default palette of 56 colours, reached by ColorIndex 1 to 56.
#pragma once

#include <cstdint>
#include <optional>

namespace excel {

// 0xRRGGBB of a palette entry, or nothing outside 1 to 56.
std::optional<uint32_t> PaletteColor(int colorIndex);

} // namespace excel
