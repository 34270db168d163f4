// The format of one cell as the report can set it, in Excel's own terms
// (alignment constants, RGB colours with red in the low byte, palette
// indexes), and the format changes that ranges receive.
#pragma once

#include "excel/cellref.h"

#include <cstddef>
#include <cstdint>

namespace excel {

enum class FormatField : uint8_t {
    HorizontalAlignment,
    VerticalAlignment,
    WrapText,
    FontSize,
    FontBold,
    FontColor,
    InteriorColorIndex,
    BorderAround,
};

enum Edge { kEdgeTop, kEdgeBottom, kEdgeLeft, kEdgeRight, kEdgeCount };

struct Border {
    int32_t weight = 0;     // 0: none; otherwise an XlBorderWeight
    int32_t colorIndex = 0; // palette index, or xlColorIndexAutomatic
    bool operator==(const Border &) const = default;
};

struct CellFormat {
    int32_t horizontal = 0; // 0: general
    int32_t vertical = 0;   // 0: bottom, Excel's default
    bool wrap = false;
    bool bold = false;
    double fontSize = 0;    // 0: the workbook's default
    int32_t fontColor = -1; // -1: automatic
    int32_t fillIndex = 0;  // 0: no fill
    Border edges[kEdgeCount];

    bool IsDefault() const;
    bool operator==(const CellFormat &) const = default;
};

struct CellFormatHash {
    size_t operator()(const CellFormat &format) const;
};

// One format change of one area, applied in the order the calls came.
struct FormatChange {
    RangeRef area;
    FormatField field;
    double value;
    int32_t extra; // the colour index of a border

    void ApplyTo(CellFormat &format, int row, int column) const;
};

} // namespace excel
