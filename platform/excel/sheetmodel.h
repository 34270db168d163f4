// One worksheet as the server keeps it in memory: cell values, merged areas,
// column widths and the format changes made to its ranges.
#pragma once

#include "excel/cellformat.h"
#include "excel/cellref.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace excel {

// Format changes to larger areas (whole columns, the whole sheet) would turn
// into millions of formatted cells; the report never makes them.
constexpr int64_t kMaxFormattedCells = 1 << 20;

// Excel's limit on the characters of one cell, counted in UTF-16 units.
constexpr size_t kMaxCellText = 32767;

struct CellValue {
    enum Kind : uint8_t { kNumber, kText };
    int32_t column;
    Kind kind;
    uint32_t length; // of the text, in bytes of the sheet's text store
    union {
        double number;
        uint64_t offset;
    };
};

class SheetModel {
public:
    explicit SheetModel(std::string name);

    const std::string &Name() const { return m_name; }

    void SetNumber(int row, int column, double value);
    // An empty text leaves the cell empty, as typing nothing into it would.
    void SetText(int row, int column, std::string_view text);
    // The same from UTF-16, as automation passes texts, converted straight
    // into the sheet's text store.
    void SetText(int row, int column, const char16_t *text, size_t length);
    void ClearValue(int row, int column);
    const CellValue *Find(int row, int column) const;
    // The text of a cell; a NUL follows it, so data() may go to C functions.
    std::string_view TextOf(const CellValue &cell) const;

    void SetColumnWidth(int firstColumn, int lastColumn, double width);
    const std::map<int, double> &ColumnWidths() const { return m_widths; }

    // Merging and formatting throw std::length_error for an area of more than
    // kMaxFormattedCells cells.

    // Merges the area into one cell, keeping only the upper-left value. An
    // area that overlaps merged cells grows to take them in, so merged areas
    // never overlap. A single cell is left alone.
    void Merge(const RangeRef &area);
    const std::vector<RangeRef> &Merges() const { return m_merges; }

    void AddFormat(const FormatChange &change);

    // The smallest area holding every cell with a value or a format and every
    // merged area; A1 for an untouched sheet.
    RangeRef UsedRange() const;

    // Visits, row by row and left to right, every cell that has a value, a
    // format or lies in a merged area, with its resolved format.
    void ForEachCell(
        const std::function<void(int row, int column, const CellValue *value, const CellFormat &format)> &visit) const;

private:
    CellValue &Slot(int row, int column);

    std::string m_name;
    std::map<int, std::vector<CellValue>> m_rows;                      // each row sorted by column
    std::pair<const int, std::vector<CellValue>> *m_lastRow = nullptr; // of m_rows, written last
    std::string m_text;                                                // all cell texts, each followed by a NUL
    std::map<int, double> m_widths;
    std::vector<RangeRef> m_merges;
    std::vector<FormatChange> m_formats;
};

} // namespace excel
