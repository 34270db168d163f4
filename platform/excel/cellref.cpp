/*
 * Does arithmetic on areas whose bounds are inclusive and 1-based, and turns one A1 address into a
 * row and column, refusing anything beyond the sheet's limits.
 */
#include "excel/cellref.h"

#include <algorithm>

namespace excel {

RangeRef RangeRef::Spanning(CellRef a, CellRef b)
{
    return {std::min(a.row, b.row), std::min(a.column, b.column), std::max(a.row, b.row), std::max(a.column, b.column)};
}

RangeRef RangeRef::WholeSheet() { return {1, 1, kMaxRows, kMaxColumns}; }

bool RangeRef::Contains(int row, int column) const
{
    return row >= top && row <= bottom && column >= left && column <= right;
}

bool RangeRef::Intersects(const RangeRef &other) const
{
    return top <= other.bottom && other.top <= bottom && left <= other.right && other.left <= right;
}

RangeRef RangeRef::Union(const RangeRef &other) const
{
    return {std::min(top, other.top), std::min(left, other.left), std::max(bottom, other.bottom),
            std::max(right, other.right)};
}

// Multiplied in 64 bits, since the whole sheet is 2^20 × 2^14 = 2^34 cells, beyond an int.
int64_t RangeRef::CellCount() const { return static_cast<int64_t>(bottom - top + 1) * (right - left + 1); }

std::optional<CellRef> ParseCellAddress(std::string_view text)
{
    size_t i = 0;
    int64_t column = 0;
    // At most four letters are read, enough for XFD; with a fifth letter the digit loop stops at
    // once and the address is refused.
    while (i < text.size() && i < 4) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        // Letters count from 1, not 0: "AB" gives 1 × 26 + 2 = 28.
        column = column * 26 + (c - 'A' + 1);
        ++i;
    }
    if (i == 0 || column > kMaxColumns)
        return std::nullopt;
    size_t digits = i;
    int64_t row = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digits < 8) {
        row = row * 10 + (text[i] - '0');
        ++i;
    }
    // Refuses a missing row, characters after the digits, a leading zero (so "A0" and "A01" fail)
    // and a row past the last.
    if (i == digits || i != text.size() || text[digits] == '0' || row > kMaxRows)
        return std::nullopt;
    return CellRef{static_cast<int>(row), static_cast<int>(column)};
}

} // namespace excel
