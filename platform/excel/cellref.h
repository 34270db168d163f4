// Cell addresses in A1 notation and rectangular areas of a sheet, rows and
// columns counted from 1 as Excel shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace excel {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

struct CellRef {
    int row;
    int column;
};

struct RangeRef {
    int top;
    int left;
    int bottom;
    int right;

    // The smallest area holding both corners, in whatever order they come.
    static RangeRef Spanning(CellRef a, CellRef b);
    static RangeRef WholeSheet();

    bool Contains(int row, int column) const;
    bool Intersects(const RangeRef &other) const;
    RangeRef Union(const RangeRef &other) const;
    int64_t CellCount() const;
    bool operator==(const RangeRef &) const = default;
};

// "a1", "G1", "XFD1048576": letters in any case, then the row. Absolute
// markers and areas ("A1:G1") are not accepted.
std::optional<CellRef> ParseCellAddress(std::string_view text);

} // namespace excel
