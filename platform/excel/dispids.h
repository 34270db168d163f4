// The dispatch identifiers of the Excel members the report calls. Excel binds
// each member to a fixed number; both the wrapper classes that call the
// members and the server that answers them take the numbers from here. Item
// is one member of both Range and Sheets.
#pragma once

#include "ole/dispatch.h"

namespace excel::dispid {

// Application
constexpr DISPID kWorkbooks = 0x23C;
constexpr DISPID kVisible = 0x22E;
constexpr DISPID kUserControl = 0x4BA;
// Workbooks
constexpr DISPID kAdd = 0xB5;
// Workbook
constexpr DISPID kSheets = 0x1E5;
// Sheets and Range
constexpr DISPID kItem = 0xAA;
// Worksheet
constexpr DISPID kCells = 0xEE;
constexpr DISPID kRange = 0xC5;
constexpr DISPID kUsedRange = 0x19C;
// Range
constexpr DISPID kValue2 = 0x56C;
constexpr DISPID kColumnWidth = 0xF2;
constexpr DISPID kMerge = 0x234;
constexpr DISPID kHorizontalAlignment = 0x88;
constexpr DISPID kVerticalAlignment = 0x89;
constexpr DISPID kWrapText = 0x114;
constexpr DISPID kFont = 0x92;
constexpr DISPID kInterior = 0x81;
constexpr DISPID kBorderAround = 0x42B;
// Font
constexpr DISPID kSize = 0x68;
constexpr DISPID kBold = 0x60;
constexpr DISPID kColor = 0x63;
// Interior
constexpr DISPID kColorIndex = 0x61;

} // namespace excel::dispid
