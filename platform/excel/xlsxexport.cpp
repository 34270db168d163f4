/*
 * Writes a WorkbookModel to an xlsx file through libxlsxwriter. Workbook wraps the library's
 * workbook: it opens the file with its temporary files in the target's folder and turns library
 * and system failures into a runtime_error that names the folder. It also caches one library
 * format for each distinct CellFormat. WriteSheet sets column widths and merges, then visits cells
 * through ForEachCell, writing blanks, numbers and strings and raising row heights for wrapped or
 * larger text. WriteXlsx writes every sheet this way and then closes the workbook, and the close
 * is when the library produces the file.
 */
#include "excel/xlsxexport.h"

#include "excel/formatvalues.h"
#include "excel/palette.h"
#include "excel/rowheight.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace excel {

namespace {

// The library takes 0 for "no colour", so black has a value of its own.
lxw_color_t LibraryColor(uint32_t rgb) { return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb; }

// Swaps the low and high bytes, so 0x0000FF becomes 0xFF0000, and 0 becomes the library's black
// through LibraryColor.
lxw_color_t FromBgr(int32_t bgr)
{
    uint32_t value = static_cast<uint32_t>(bgr);
    return LibraryColor(((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF));
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Returns the directory part of a path split on '/': "/tmp/r.xlsx" gives "/tmp", "/r.xlsx" gives
// "/", and "r.xlsx" gives ".".
std::string FolderOf(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

class Workbook {
public:
    explicit Workbook(const std::string &path) : m_folder(FolderOf(path))
    {
        lxw_workbook_options options{};
        // The library's temporary files go to the report's own folder, which is the folder every
        // failure message names.
        options.tmpdir = m_folder.data();
        // Cleared so that a failure which leaves errno untouched is reported as EIO; Fail
        // therefore always gets a nonzero code here, and its null library text goes unused.
        errno = 0;
        m_book = workbook_new_opt(path.c_str(), &options);
        if (!m_book)
            Fail(errno ? errno : EIO, nullptr);
    }
    // Closes a workbook that Close never reached, as when writing a sheet throws; the result of
    // that close is dropped.
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    lxw_workbook *Get() { return m_book; }

    void Close()
    {
        // errno is cleared before the call and read straight after it, before Fail's work can
        // change it; m_book is set to null first so the destructor does not close the workbook
        // again.
        errno = 0;
        lxw_error error = workbook_close(m_book);
        int system = errno;
        m_book = nullptr;
        if (error != LXW_NO_ERROR)
            Fail(system, lxw_strerror(error));
    }

    // A failure of the library that is no fault of the disk.
    void Check(lxw_error error) const
    {
        if (error != LXW_NO_ERROR)
            Fail(0, lxw_strerror(error));
    }

    // Gives back the last answer when the format equals the previous one, which skips the hash
    // lookup.
    lxw_format *FormatFor(const CellFormat &format)
    {
        if (m_haveLast && format == m_last)
            return m_lastFormat;
        m_lastFormat = Lookup(format);
        m_last = format;
        m_haveLast = true;
        return m_lastFormat;
    }

private:
    // Says what the system's error `system` means for the user, or else
    // what the library says.
    [[noreturn]] void Fail(int system, const char *libraryText) const
    {
        // ENOSPC and EDQUOT read as a full disk, any other nonzero code as the system's text, and
        // 0 as the library's text.
        std::string why = system == ENOSPC || system == EDQUOT ? "the disk is full"
                          : system                             ? std::strerror(system)
                                                               : libraryText;
        // The library's texts end in a full stop; the sentence ends below.
        while (!why.empty() && why.back() == '.')
            why.pop_back();
        // For example: The report could not be written to the folder /tmp: the disk is full.
        throw std::runtime_error("The report could not be written to the folder " + m_folder + ": " + why + ".");
    }

    lxw_format *Lookup(const CellFormat &format)
    {
        // A default format maps to null, which the library writes with no format of its own.
        if (format.IsDefault())
            return nullptr;
        auto found = m_formats.find(format);
        if (found != m_formats.end())
            return found->second;
        // Only the fields set in the CellFormat are applied. Alignments of 0, a fontSize of 0 or
        // less, a negative fontColor and a fill index without a palette colour are left out. The
        // formats belong to the library's workbook, and the map holds only pointers to them.
        lxw_format *made = workbook_add_format(m_book);
        // Both alignments go through format_set_align, which sets the horizontal or vertical part
        // according to the value; a value with no mapping becomes LXW_ALIGN_NONE.
        if (format.horizontal != 0)
            format_set_align(made, HorizontalAlignmentValue(format.horizontal).value_or(LXW_ALIGN_NONE));
        if (format.vertical != 0)
            format_set_align(made, VerticalAlignmentValue(format.vertical).value_or(LXW_ALIGN_NONE));
        if (format.wrap)
            format_set_text_wrap(made);
        if (format.bold)
            format_set_bold(made);
        if (format.fontSize > 0)
            format_set_font_size(made, format.fontSize);
        if (format.fontColor >= 0)
            format_set_font_color(made, FromBgr(format.fontColor));
        if (auto fill = PaletteColor(format.fillIndex)) {
            format_set_pattern(made, LXW_PATTERN_SOLID);
            format_set_bg_color(made, LibraryColor(*fill));
        }
        using Setter = void (*)(lxw_format *, uint8_t);
        using ColorSetter = void (*)(lxw_format *, lxw_color_t);
        // Indexed by edge in the order top, bottom, left, right, which must match the order of
        // format.edges.
        static const Setter kStyle[kEdgeCount] = {format_set_top, format_set_bottom, format_set_left, format_set_right};
        static const ColorSetter kColor[kEdgeCount] = {format_set_top_color, format_set_bottom_color,
                                                       format_set_left_color, format_set_right_color};
        for (int edge = 0; edge < kEdgeCount; ++edge) {
            const Border &border = format.edges[edge];
            // An edge's colour is set only when its weight gives a style.
            if (auto style = BorderWeightValue(border.weight)) {
                kStyle[edge](made, *style);
                if (auto color = PaletteColor(border.colorIndex))
                    kColor[edge](made, LibraryColor(*color));
            }
        }
        m_formats.emplace(format, made);
        return made;
    }

    std::string m_folder;
    lxw_workbook *m_book = nullptr;
    std::unordered_map<CellFormat, lxw_format *, CellFormatHash> m_formats;
    // Neighbouring cells mostly share a format.
    bool m_haveLast = false;
    CellFormat m_last;
    lxw_format *m_lastFormat = nullptr;
};

// The widths a text has to wrap in: a column's own, or for the upper-left
// cell of an area merged within one row, the area's.
class TextWidths {
public:
    // Areas merged over several rows are set aside. Each single-row merge gets the sum of its
    // columns' widths at its upper-left cell: B3:D3 with B at 10 and C and D at the default gives
    // 10 + 8.43 + 8.43 = 26.86.
    explicit TextWidths(const SheetModel &sheet) : m_widths(sheet.ColumnWidths())
    {
        for (const RangeRef &merge : sheet.Merges()) {
            if (merge.top != merge.bottom) {
                m_tallMerges.push_back(merge);
                continue;
            }
            double width = 0;
            for (int column = merge.left; column <= merge.right; ++column)
                width += Column(column);
            m_merged[{merge.top, merge.left}] = width;
        }
    }

    double Column(int column) const
    {
        auto found = m_widths.find(column);
        return found == m_widths.end() ? kDefaultColumnWidth : found->second;
    }

    // 0 for a cell of an area merged over several rows, whose text the rows
    // share.
    double Of(int row, int column) const
    {
        // Every cell scans all the tall merges, so one inside any of them gets 0.
        for (const RangeRef &merge : m_tallMerges) {
            if (merge.Contains(row, column))
                return 0;
        }
        auto found = m_merged.find({row, column});
        return found == m_merged.end() ? Column(column) : found->second;
    }

private:
    // A reference into the sheet, so a TextWidths must not outlive the sheet.
    const std::map<int, double> &m_widths;
    std::map<std::pair<int, int>, double> m_merged;
    std::vector<RangeRef> m_tallMerges;
};

void WriteSheet(Workbook &book, const SheetModel &sheet)
{
    // A null worksheet is reported as the library's memory failure.
    lxw_worksheet *out = workbook_add_worksheet(book.Get(), sheet.Name().c_str());
    if (!out)
        book.Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
    // The model counts rows and columns from 1, and the library counts them from 0.
    for (const auto &[column, width] : sheet.ColumnWidths())
        book.Check(worksheet_set_column(out, static_cast<lxw_col_t>(column - 1), static_cast<lxw_col_t>(column - 1),
                                        width, nullptr));
    for (const RangeRef &merge : sheet.Merges())
        book.Check(worksheet_merge_range(out, merge.top - 1, static_cast<lxw_col_t>(merge.left - 1), merge.bottom - 1,
                                         static_cast<lxw_col_t>(merge.right - 1), "", nullptr));
    const TextWidths widths(sheet);
    std::string escaped;
    // These hold the row whose height is being gathered and its tallest need so far. ForEachCell
    // goes row by row, so a row's height is final when the next row starts, and the last row is
    // set after the walk.
    int heightRow = 0;
    double height = kDefaultRowHeight;
    auto setHeight = [&] {
        // Rows at or below the default height are not written; the first call, with heightRow 0,
        // always finds the default.
        if (height > kDefaultRowHeight)
            book.Check(worksheet_set_row(out, static_cast<lxw_row_t>(heightRow - 1), height, nullptr));
    };
    sheet.ForEachCell([&](int row, int column, const CellValue *value, const CellFormat &format) {
        if (row != heightRow) {
            setHeight();
            heightRow = row;
            height = kDefaultRowHeight;
        }
        lxw_row_t r = static_cast<lxw_row_t>(row - 1);
        lxw_col_t c = static_cast<lxw_col_t>(column - 1);
        lxw_format *style = book.FormatFor(format);
        lxw_error error;
        if (!value) {
            error = worksheet_write_blank(out, r, c, style);
        } else if (value->kind == CellValue::kNumber) {
            error = worksheet_write_number(out, r, c, value->number, style);
        } else {
            const std::string_view text = sheet.TextOf(*value);
            const double size = format.fontSize > 0 ? format.fontSize : kDefaultFontSize;
            // Only wrapped or larger text can need more than the default height, and text that
            // does not wrap counts as one line.
            if (format.wrap || size > kDefaultFontSize) {
                const double width = widths.Of(row, column);
                // A cell in an area merged over several rows gets 0 and leaves the height alone.
                if (width > 0) {
                    // For "Hello world" wrapped at the default width and 11 points, a line holds
                    // about 3.61 ems, so "world" goes to a second line and the row gets 2 × 15 =
                    // 30 points.
                    const int lines = format.wrap ? WrappedLines(text, width, size, format.bold) : 1;
                    height = std::max(height, LinesHeight(text, lines, size));
                }
            }
            // EscapeCellText appends, so the buffer is cleared for each text.
            escaped.clear();
            // The sheet keeps each text followed by a NUL.
            const char *stored = EscapeCellText(text, escaped) ? escaped.c_str() : text.data();
            error = worksheet_write_string(out, r, c, stored, style);
        }
        book.Check(error);
    });
    setHeight();
}

} // namespace

// Text that looks like _xHHHH_ with four hex digits would be read back as an escaped character
// under the OOXML string rules. Each such place therefore gets _x005F, the escape for '_', in
// front of it: "a_x0041_b" becomes "a_x005F_x0041_b". Appends to out only when something was
// escaped, and returns whether anything was.
bool EscapeCellText(std::string_view text, std::string &out)
{
    size_t at = text.find("_x");
    bool escaped = false;
    size_t copied = 0;
    // Searching again from at + 1 also checks candidates that overlap the one just looked at.
    for (; at != std::string_view::npos; at = text.find("_x", at + 1)) {
        if (at + 7 > text.size() || text[at + 6] != '_' || !IsHexDigit(text[at + 2]) || !IsHexDigit(text[at + 3]) ||
            !IsHexDigit(text[at + 4]) || !IsHexDigit(text[at + 5]))
            continue;
        escaped = true;
        out.append(text.substr(copied, at - copied));
        out.append("_x005F");
        copied = at;
    }
    if (escaped)
        out.append(text.substr(copied));
    return escaped;
}

// Sheets are written in model order. The explicit Close finishes the file and throws its errors;
// if anything throws earlier, the destructor closes the workbook instead.
void WriteXlsx(const WorkbookModel &workbook, const std::string &path)
{
    Workbook book(path);
    for (const auto &sheet : workbook.sheets)
        WriteSheet(book, *sheet);
    book.Close();
}

} // namespace excel
