// Excel's alignment and border-weight constants and the values libxlsxwriter
// takes for them. A constant missing here is one the server refuses.
#pragma once

#include <cstdint>
#include <optional>

namespace excel {

std::optional<uint8_t> HorizontalAlignmentValue(long excelValue);
std::optional<uint8_t> VerticalAlignmentValue(long excelValue);
std::optional<uint8_t> BorderWeightValue(long excelValue);

} // namespace excel
