/*
 * Replays the report's automation calls against the server in a fixed order: widths and merges,
 * then title and labels, wrap on the used range, alignments and fonts, the headings' fill, colour
 * and border, the user's edits, headings and data rows, a final centring of A6:E1010, and last
 * Visible and UserControl. The order shapes the result: wrap reaches only cells in use when it is
 * set, and later alignments override earlier ones on the same cells.
 */
#include "reportsteps.h"

#include "excel/excel.h"
#include "ole/afxdisp.h"

namespace {

struct Texts {
    const char *title;
    const char *labels[5];     // A2, A3, A4, D2, D3
    const char *headings[7];   // A6 to G6
};

// Indexed by language 0 to 2. Any other language writes no title, labels or headings.
const Texts kTexts[3] = {
    {"VXL Power Meter Test Report",
     {"Company:", "Model:", "Serial No:", "Operator:", "Notes:"},
     {"Number", "Wave Length", "Power", "Relative Power", "Reference", "Date/Time", "Notes"}},
    {"测试报告",
     {"公司名称:", "仪表型号:", "仪表序列号:", "测试操作人:", "备注:"},
     {"序号", "波长", "功率值", "相对功率值", "参考值", "日期/时间", "备注"}},
    {"Test Report",
     {"Azienda:", "Modello:", "Seriale:", "Operatore:", "Note:"},
     {"NUMERO", "LUNGHEZZA D'ONDA", "POTENZA", "Relative POTENZA", "REF", "GIORNO/ORA", "NOTE"}},
};

// One-based row and column of each label: A2, A3, A4, D2 and D3.
const int kLabelCells[5][2] = {{2, 1}, {3, 1}, {4, 1}, {2, 4}, {3, 4}};
// Indexed by sheet column minus one. Entry 0 is unused because column A gets the record number.
// For example, column C takes sub-item 4.
const int kSubItemOfColumn[7] = {0, 2, 4, 5, 3, 1, 6};   // sheet columns B to G
const char *kUserCells[5] = {"c2", "c3", "c4", "e2", "e3"};

// Leaves `range` pointing at first:last, and callers reassign it before any later use.
void Align(CWorksheet &sheet, CRange &range, const char *first, const char *last, long horizontal, long vertical)
{
    range = sheet.get_Range(COleVariant(first), COleVariant(last));
    range.put_HorizontalAlignment(COleVariant(horizontal));
    range.put_VerticalAlignment(COleVariant(vertical));
}

} // namespace

bool WriteReport(const ReportInput &input)
{
    // A VT_ERROR variant holding DISP_E_PARAMNOTFOUND is the automation convention for an omitted
    // optional argument.
    COleVariant omitted(static_cast<long>(DISP_E_PARAMNOTFOUND), VT_ERROR);
    CApplication app;
    if (!app.CreateDispatch("Excel.Application"))
        return false;
    // Out-of-range languages give nullptr, and each text block below is skipped.
    const Texts *texts = input.language >= 0 && input.language <= 2 ? &kTexts[input.language] : nullptr;

    CWorkbooks books(app.get_Workbooks());
    CWorkbook book(books.Add(omitted));
    CSheets sheets(book.get_Sheets());
    CWorksheet sheet(sheets.get_Item(COleVariant(1L)));
    CRange range;

    const struct {
        const char *first, *last;
        long width;
    } widths[] = {{"a1", "a100", 13}, {"b1", "b100", 13}, {"C1", "C100", 13},
                  {"d1", "d100", 18}, {"e1", "e100", 13}, {"f1", "f100", 18}};
    for (const auto &w : widths) {
        range = sheet.get_Range(COleVariant(w.first), COleVariant(w.last));
        range.put_ColumnWidth(COleVariant(w.width));
    }
    const char *merges[][2] = {{"A1", "G1"}, {"a2", "b2"}, {"a3", "b3"}, {"a4", "b4"}};
    for (const auto &m : merges) {
        range = sheet.get_Range(COleVariant(m[0]), COleVariant(m[1]));
        range.Merge(COleVariant(0L));
    }

    // Item on the whole sheet's Cells takes a one-based row and column: (1, 1) is A1.
    range = sheet.get_Cells();
    if (texts) {
        range.put_Item(COleVariant(1L), COleVariant(1L), COleVariant(texts->title));
        for (int i = 0; i < 5; ++i)
            range.put_Item(COleVariant(static_cast<long>(kLabelCells[i][0])),
                           COleVariant(static_cast<long>(kLabelCells[i][1])), COleVariant(texts->labels[i]));
    }
    // At this point only merges, title and labels exist, so the used range is A1:G4 and later
    // headings and data stay unwrapped.
    range = sheet.get_UsedRange();
    range.put_WrapText(COleVariant(1L));

    Align(sheet, range, "A1", "G1", xlCenter, xlCenter);
    range = sheet.get_Range(COleVariant("A1"), COleVariant("g1"));
    CFont0 font(range.get_Font());
    font.put_Size(COleVariant(16L));
    font.put_Bold(COleVariant(1L));
    Align(sheet, range, "a2", "b4", xlRight, xlCenter);
    Align(sheet, range, "d2", "d3", xlRight, xlCenter);
    Align(sheet, range, "C2", "C4", xlLeft, xlCenter);
    Align(sheet, range, "e2", "e3", xlLeft, xlCenter);
    Align(sheet, range, "A6", "g6", xlCenter, xlCenter);
    range = sheet.get_Range(COleVariant("a6"), COleVariant("g6"));
    CInterior interior(range.get_Interior());
    interior.put_ColorIndex(COleVariant(0L));
    range = sheet.get_Range(COleVariant("a6"), COleVariant("g6"));
    font = range.get_Font();
    // 255 sets the red byte only, which gives red headings.
    font.put_Color(COleVariant(255L));
    font.put_Bold(COleVariant(1L));
    range = sheet.get_Range(COleVariant("a6"), COleVariant("g6"));
    // BorderAround returns a VARIANT that the caller owns and must clear.
    VARIANT ignored = range.BorderAround(COleVariant(1L), 2, 1, omitted);
    VariantClear(&ignored);

    for (int i = 0; i < 5; ++i) {
        range = sheet.get_Range(COleVariant(kUserCells[i]), omitted);
        // Empty edits are still written, and they leave their cells empty.
        range.put_Value2(COleVariant(input.user[static_cast<size_t>(i)].c_str()));
    }

    range = sheet.get_Cells();
    if (texts) {
        for (long column = 1; column <= 7; ++column)
            range.put_Item(COleVariant(6L), COleVariant(column), COleVariant(texts->headings[column - 1]));
    }
    // Records past the end of input.rows are numbered but get empty texts in B to G.
    for (int i = 0; i < input.recordCount; ++i) {
        long row = i + 7;
        range.put_Item(COleVariant(row), COleVariant(1L), COleVariant(static_cast<long>(i + 1)));
        for (long column = 2; column <= 7; ++column) {
            const bool listed = static_cast<size_t>(i) < input.rows.size();
            const std::string &text = listed ? input.rows[static_cast<size_t>(i)][kSubItemOfColumn[column - 1]]
                                             : std::string();
            range.put_Item(COleVariant(row), COleVariant(column), COleVariant(text.c_str()));
        }
    }
    Align(sheet, range, "A6", "e1010", xlCenter, xlCenter);

    // Making the application visible is what writes the workbook and hands it over.
    app.put_Visible(TRUE);
    app.put_UserControl(TRUE);
    return true;
}
