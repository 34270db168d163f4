/*
 * Keeps one worksheet as a map from row number to a vector of cells sorted by column, with every
 * text appended to a single store and referred to by offset and length. Writes go through Slot,
 * which caches the row written last so that filling row by row skips the map lookup. A merge
 * absorbs every merge it overlaps until none overlap, then clears every covered value except the
 * upper-left one. ForEachCell joins the rows and columns that hold values with those covered by
 * merges and formats. It resolves each cell's format from the changes covering it, in the order
 * they were added.
 */
#include "excel/sheetmodel.h"

#include "ole/bstr.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace excel {

namespace {

// Orders a cell against a column number, for lower_bound over a row's cells sorted by column.
auto ColumnLess = [](const CellValue &cell, int column) { return cell.column < column; };

// Appends every integer from first to last inclusive, and nothing when first is greater than last.
void AppendSpan(std::vector<int> &out, int first, int last)
{
    for (int i = first; i <= last; ++i)
        out.push_back(i);
}

// Leaves the values ascending and distinct, as set_union below needs.
void SortUnique(std::vector<int> &values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

// Throws before anything changes, so an oversized area leaves the sheet as it was.
void CheckFormattable(const RangeRef &area)
{
    if (area.CellCount() > kMaxFormattedCells)
        throw std::length_error("The range is too large.");
}

} // namespace

SheetModel::SheetModel(std::string name) : m_name(std::move(name)) {}

// Returns a reference into the row's vector; it is good only until the next insertion into that
// row, which may move the vector.
CellValue &SheetModel::Slot(int row, int column)
{
    // Cells mostly come row by row, left to right: the row just written is
    // kept at hand, and a new row has room for a report's seven cells.
    if (!m_lastRow || m_lastRow->first != row) {
        auto [entry, added] = m_rows.try_emplace(row);
        if (added)
            entry->second.reserve(8);
        // A pointer to a map node stays valid across later insertions into m_rows; ClearValue
        // resets it before erasing that row.
        m_lastRow = &*entry;
    }
    std::vector<CellValue> &cells = m_lastRow->second;
    // A column past the row's last cell is appended, which keeps the row sorted without a search.
    if (cells.empty() || cells.back().column < column) {
        CellValue fresh{};
        fresh.column = column;
        return cells.emplace_back(fresh);
    }
    // Otherwise the first cell at or after the column is found, and a miss inserts there: a row
    // with cells at columns 1 and 3 gets column 2 between them.
    auto at = std::lower_bound(cells.begin(), cells.end(), column, ColumnLess);
    if (at == cells.end() || at->column != column) {
        CellValue fresh{};
        fresh.column = column;
        at = cells.insert(at, fresh);
    }
    return *at;
}

void SheetModel::SetNumber(int row, int column, double value)
{
    CellValue &cell = Slot(row, column);
    cell.kind = CellValue::kNumber;
    cell.length = 0;
    cell.number = value;
}

void SheetModel::SetText(int row, int column, std::string_view text)
{
    if (text.empty()) {
        ClearValue(row, column);
        return;
    }
    CellValue &cell = Slot(row, column);
    cell.kind = CellValue::kText;
    cell.length = static_cast<uint32_t>(text.size());
    cell.offset = m_text.size();
    m_text.append(text);
    m_text.push_back('\0');
}

void SheetModel::SetText(int row, int column, const char16_t *text, size_t length)
{
    if (length == 0) {
        ClearValue(row, column);
        return;
    }
    // The converted length is known only after conversion, so the text is appended first and its
    // length counted back from the store's end, less the NUL; one UTF-16 unit of U+00E9 gives a
    // length of 2.
    const size_t offset = m_text.size();
    AppendUtf16AsUtf8(m_text, text, length);
    m_text.push_back('\0');
    CellValue &cell = Slot(row, column);
    cell.kind = CellValue::kText;
    cell.length = static_cast<uint32_t>(m_text.size() - 1 - offset);
    cell.offset = offset;
}

// Uses the cached last row when it matches and otherwise looks the row up; a missing row or column
// changes nothing.
void SheetModel::ClearValue(int row, int column)
{
    std::vector<CellValue> *cells = nullptr;
    if (m_lastRow && m_lastRow->first == row) {
        cells = &m_lastRow->second;
    } else {
        auto found = m_rows.find(row);
        if (found == m_rows.end())
            return;
        cells = &found->second;
    }
    auto at = std::lower_bound(cells->begin(), cells->end(), column, ColumnLess);
    if (at != cells->end() && at->column == column)
        cells->erase(at);
    // An emptied row leaves the map, and the cache is cleared first because it would point at the
    // freed node.
    if (cells->empty()) {
        if (m_lastRow && m_lastRow->first == row)
            m_lastRow = nullptr;
        m_rows.erase(row);
    }
}

// A const lookup, so it does not use the write cache; a cell without a value gives null.
const CellValue *SheetModel::Find(int row, int column) const
{
    auto found = m_rows.find(row);
    if (found == m_rows.end())
        return nullptr;
    const std::vector<CellValue> &cells = found->second;
    auto at = std::lower_bound(cells.begin(), cells.end(), column, ColumnLess);
    return at != cells.end() && at->column == column ? &*at : nullptr;
}

// The view points into m_text and holds only until the next text is stored, because appending may
// move the store; a number cell gives an empty view.
std::string_view SheetModel::TextOf(const CellValue &cell) const
{
    if (cell.kind != CellValue::kText)
        return {};
    return std::string_view(m_text).substr(cell.offset, cell.length);
}

// The range is inclusive, each column gets its own map entry, and a later call overwrites earlier
// widths.
void SheetModel::SetColumnWidth(int firstColumn, int lastColumn, double width)
{
    for (int column = firstColumn; column <= lastColumn; ++column)
        m_widths[column] = width;
}

void SheetModel::Merge(const RangeRef &area)
{
    CheckFormattable(area);
    if (area.CellCount() < 2)
        return;
    RangeRef merged = area;
    // The grown area may now touch a merge already passed, so the scan restarts after each
    // absorption; the break is also needed because erase invalidates the iterator. Merging C1:D1
    // while B1:C1 and D1:E1 exist gives B1:D1, then B1:E1.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = m_merges.begin(); it != m_merges.end(); ++it) {
            if (it->Intersects(merged)) {
                merged = merged.Union(*it);
                m_merges.erase(it);
                grew = true;
                break;
            }
        }
    }
    // Covered cells are collected first and cleared afterwards, because ClearValue erases from the
    // vectors and the map being walked; the cell kept is the upper-left of the grown area.
    std::vector<CellRef> doomed;
    for (auto row = m_rows.lower_bound(merged.top); row != m_rows.end() && row->first <= merged.bottom; ++row) {
        for (const CellValue &cell : row->second) {
            bool upperLeft = row->first == merged.top && cell.column == merged.left;
            if (merged.Contains(row->first, cell.column) && !upperLeft)
                doomed.push_back({row->first, cell.column});
        }
    }
    for (const CellRef &cell : doomed)
        ClearValue(cell.row, cell.column);
    m_merges.push_back(merged);
}

void SheetModel::AddFormat(const FormatChange &change)
{
    // Changes are kept in the order added, which is the order ForEachCell applies them in.
    CheckFormattable(change.area);
    m_formats.push_back(change);
}

RangeRef SheetModel::UsedRange() const
{
    bool any = false;
    // Returned as it is when nothing was taken, which gives A1.
    RangeRef used{1, 1, 1, 1};
    auto take = [&](const RangeRef &area) {
        used = any ? used.Union(area) : area;
        any = true;
    };
    for (const auto &[row, cells] : m_rows) {
        // Each row is sorted by column, so its first and last cells bound it.
        if (!cells.empty())
            take({row, cells.front().column, row, cells.back().column});
    }
    for (const RangeRef &merge : m_merges)
        take(merge);
    for (const FormatChange &change : m_formats)
        take(change.area);
    return used;
}

void SheetModel::ForEachCell(const std::function<void(int, int, const CellValue *, const CellFormat &)> &visit) const
{
    // The rows with values come sorted; only the few spans of merges and
    // formats need sorting before the two are joined.
    std::vector<int> spanned;
    // Every row from top to bottom of each merge and format is listed; CheckFormattable bounds the
    // size of each area.
    for (const RangeRef &merge : m_merges)
        AppendSpan(spanned, merge.top, merge.bottom);
    for (const FormatChange &change : m_formats)
        AppendSpan(spanned, change.area.top, change.area.bottom);
    SortUnique(spanned);
    std::vector<int> valued;
    valued.reserve(m_rows.size());
    for (const auto &entry : m_rows)
        valued.push_back(entry.first);
    std::vector<int> rows;
    rows.reserve(valued.size() + spanned.size());
    // Both lists are sorted and distinct, so set_union yields each row once, in ascending order.
    std::set_union(valued.begin(), valued.end(), spanned.begin(), spanned.end(), std::back_inserter(rows));

    // Rows in a run under the same formats and merges share their
    // formatted columns, which are worked out once for the run.
    std::vector<const FormatChange *> active, previous;
    // merged[m] says whether merge m covers the current row; comparing it with previousMerged
    // shows when the band changes.
    std::vector<bool> merged(m_merges.size()), previousMerged;
    std::vector<int> band, columns, own;
    bool haveBand = false;
    auto stored = m_rows.begin();
    static const std::vector<CellValue> kNoCells;
    for (int row : rows) {
        active.clear();
        for (const FormatChange &change : m_formats) {
            if (row >= change.area.top && row <= change.area.bottom)
                active.push_back(&change);
        }
        for (size_t m = 0; m < m_merges.size(); ++m)
            merged[m] = row >= m_merges[m].top && row <= m_merges[m].bottom;
        // The band is worked out for the first row and whenever the covering formats or merges
        // differ from the row before. With a format on A1:C10 and a merge on B2:D2, row 1 gets
        // columns 1 to 3, row 2 gets 1 to 4, and row 3 is worked out again as 1 to 3.
        if (!haveBand || active != previous || merged != previousMerged) {
            band.clear();
            for (size_t m = 0; m < m_merges.size(); ++m) {
                if (merged[m])
                    AppendSpan(band, m_merges[m].left, m_merges[m].right);
            }
            for (const FormatChange *change : active)
                AppendSpan(band, change->area.left, change->area.right);
            SortUnique(band);
            previous = active;
            previousMerged = merged;
            haveBand = true;
        }

        // Rows ascend, so this iterator only moves forward; rows listed only for merges or formats
        // find no cells and use kNoCells.
        while (stored != m_rows.end() && stored->first < row)
            ++stored;
        const bool hasCells = stored != m_rows.end() && stored->first == row;
        const std::vector<CellValue> &cells = hasCells ? stored->second : kNoCells;
        own.clear();
        for (const CellValue &cell : cells)
            own.push_back(cell.column);
        columns.clear();
        // The row's own columns are sorted, as is the band, so their union lists each column once,
        // left to right.
        std::set_union(own.begin(), own.end(), band.begin(), band.end(), std::back_inserter(columns));

        auto next = cells.begin();
        for (int column : columns) {
            // Each cell starts from a default format and gets every covering change applied, in
            // the order the changes were added.
            CellFormat format;
            for (const FormatChange *change : active) {
                if (column >= change->area.left && column <= change->area.right)
                    change->ApplyTo(format, row, column);
            }
            // Columns ascend, so next only moves forward; a column with no stored cell passes a
            // null value.
            while (next != cells.end() && next->column < column)
                ++next;
            const CellValue *value = next != cells.end() && next->column == column ? &*next : nullptr;
            visit(row, column, value, format);
        }
    }
}

} // namespace excel
