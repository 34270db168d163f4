#include "excel/xlsxexport.h"

#include "excel/formatvalues.h"
#include "excel/palette.h"

#include <xlsxwriter.h>

#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace excel {

namespace {

// The library takes 0 for "no colour", so black has a value of its own.
lxw_color_t LibraryColor(uint32_t rgb)
{
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

lxw_color_t FromBgr(int32_t bgr)
{
    uint32_t value = static_cast<uint32_t>(bgr);
    return LibraryColor(((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF));
}

class Workbook {
public:
    explicit Workbook(const std::string &path) : m_book(workbook_new(path.c_str()))
    {
        if (!m_book)
            throw std::runtime_error("Cannot create the workbook file " + path + ".");
    }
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
        lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        Check(error);
    }

    static void Check(lxw_error error)
    {
        if (error != LXW_NO_ERROR)
            throw std::runtime_error(std::string("Cannot write the workbook: ") + lxw_strerror(error) + ".");
    }

    lxw_format *FormatFor(const CellFormat &format)
    {
        if (format.IsDefault())
            return nullptr;
        auto found = m_formats.find(format);
        if (found != m_formats.end())
            return found->second;
        lxw_format *made = workbook_add_format(m_book);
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
        static const Setter kStyle[kEdgeCount] = {format_set_top, format_set_bottom, format_set_left, format_set_right};
        static const ColorSetter kColor[kEdgeCount] = {format_set_top_color, format_set_bottom_color,
                                                       format_set_left_color, format_set_right_color};
        for (int edge = 0; edge < kEdgeCount; ++edge) {
            const Border &border = format.edges[edge];
            if (auto style = BorderWeightValue(border.weight)) {
                kStyle[edge](made, *style);
                if (auto color = PaletteColor(border.colorIndex))
                    kColor[edge](made, LibraryColor(*color));
            }
        }
        m_formats.emplace(format, made);
        return made;
    }

private:
    lxw_workbook *m_book;
    std::unordered_map<CellFormat, lxw_format *, CellFormatHash> m_formats;
};

void WriteSheet(Workbook &book, const SheetModel &sheet)
{
    lxw_worksheet *out = workbook_add_worksheet(book.Get(), sheet.Name().c_str());
    if (!out)
        throw std::runtime_error("Cannot add the worksheet " + sheet.Name() + ".");
    for (const auto &[column, width] : sheet.ColumnWidths())
        Workbook::Check(worksheet_set_column(out, static_cast<lxw_col_t>(column - 1),
                                             static_cast<lxw_col_t>(column - 1), width, nullptr));
    for (const RangeRef &merge : sheet.Merges())
        Workbook::Check(worksheet_merge_range(out, merge.top - 1, static_cast<lxw_col_t>(merge.left - 1),
                                              merge.bottom - 1, static_cast<lxw_col_t>(merge.right - 1), "",
                                              nullptr));
    std::string text;
    sheet.ForEachCell([&](int row, int column, const CellValue *value, const CellFormat &format) {
        lxw_row_t r = static_cast<lxw_row_t>(row - 1);
        lxw_col_t c = static_cast<lxw_col_t>(column - 1);
        lxw_format *style = book.FormatFor(format);
        lxw_error error;
        if (!value) {
            error = worksheet_write_blank(out, r, c, style);
        } else if (value->kind == CellValue::kNumber) {
            error = worksheet_write_number(out, r, c, value->number, style);
        } else {
            text.assign(sheet.TextOf(*value));
            error = worksheet_write_string(out, r, c, text.c_str(), style);
        }
        Workbook::Check(error);
    });
}

} // namespace

void WriteXlsx(const WorkbookModel &workbook, const std::string &path)
{
    Workbook book(path);
    for (const auto &sheet : workbook.sheets)
        WriteSheet(book, *sheet);
    book.Close();
}

} // namespace excel
