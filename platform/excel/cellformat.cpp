/*
 * Lets CellFormat serve as a key of hashed containers, with a hash that agrees with its
 * field-by-field equality. It also applies one FormatChange to the format of one cell at a given
 * row and column.
 */
#include "excel/cellformat.h"

#include <cstring>
#include <functional>

namespace excel {

bool CellFormat::IsDefault() const { return *this == CellFormat{}; }

size_t CellFormatHash::operator()(const CellFormat &f) const
{
    size_t h = std::hash<double>()(f.fontSize);
    // Every field that operator== compares is mixed in, so equal formats always hash equally; the
    // multiply-then-xor step makes the order of fields matter.
    auto mix = [&h](int64_t v) { h = h * 1000003u ^ std::hash<int64_t>()(v); };
    mix(f.horizontal);
    mix(f.vertical);
    mix(f.wrap);
    mix(f.bold);
    mix(f.fontColor);
    mix(f.fillIndex);
    for (const Border &edge : f.edges) {
        mix(edge.weight);
        mix(edge.colorIndex);
    }
    return h;
}

void FormatChange::ApplyTo(CellFormat &format, int row, int column) const
{
    // Truncated toward zero; every field except FontSize takes this integer, so a value of 2.7 for
    // FontBold becomes 2, which counts as bold.
    int32_t integer = static_cast<int32_t>(value);
    switch (field) {
    case FormatField::HorizontalAlignment:
        format.horizontal = integer;
        break;
    case FormatField::VerticalAlignment:
        format.vertical = integer;
        break;
    case FormatField::WrapText:
        format.wrap = integer != 0;
        break;
    case FormatField::FontSize:
        format.fontSize = value;
        break;
    case FormatField::FontBold:
        format.bold = integer != 0;
        break;
    case FormatField::FontColor:
        format.fontColor = integer;
        break;
    case FormatField::InteriorColorIndex:
        format.fillIndex = integer;
        break;
    // Areas rows 2 to 4 by columns 1 to 3: cell (2,1) gets top and left edges, (3,2) gets none,
    // and a single-cell area gets all four.
    case FormatField::BorderAround: {
        // Only the cells on the area's outline get an edge.
        const Border border{integer, extra};
        if (row == area.top)
            format.edges[kEdgeTop] = border;
        if (row == area.bottom)
            format.edges[kEdgeBottom] = border;
        if (column == area.left)
            format.edges[kEdgeLeft] = border;
        if (column == area.right)
            format.edges[kEdgeRight] = border;
        break;
    }
    }
}

} // namespace excel
