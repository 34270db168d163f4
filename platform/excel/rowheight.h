// How tall a row must be for its texts to show whole. Spreadsheet programs
// do not fit row heights to wrapped texts when they open a workbook (Excel
// does it as a value is put into a cell, the others not at all), so the
// workbook has to carry them. The workbook's default font is Calibri; the
// estimate is for the wider faces that stand in for it where it is missing
// (DejaVu Sans, and East Asian faces for Chinese), as Gnumeric and
// LibreOffice print with them, erring on the tall side: a line too many
// shows as space, a line too few cuts the text.
#pragma once

#include <string_view>

namespace excel {

constexpr double kDefaultFontSize = 11;      // points
constexpr double kDefaultRowHeight = 15;     // points
constexpr double kDefaultColumnWidth = 8.43; // characters, Excel's unit
constexpr double kMaxRowHeight = 409;        // points, the tallest row a sheet has

// The lines `text` takes in a cell `columnWidth` characters wide at
// `fontSize` points: broken at spaces and beside East Asian characters, a
// word wider than the cell broken where it reaches the edge, and a new line
// at each line feed.
int WrappedLines(std::string_view text, double columnWidth, double fontSize, bool bold);

// The height in points that `lines` lines of `text` need at `fontSize`
// points, at most kMaxRowHeight; East Asian faces have taller lines.
double LinesHeight(std::string_view text, int lines, double fontSize);

} // namespace excel
