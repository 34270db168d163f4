// The spreadsheet test report of the record list, built in a new Excel
// workbook through automation and handed to the user to save or print.
#include "console/meterdlg.h"

#include "console/protocol.h"
#include "excel/excel.h"
#include "ole/afxdisp.h"
#include "resources/resource.h"

#include <optional>

namespace {

void ShowReportMessage(const LanguageText &text, int language)
{
    if (const char *shown = ForLanguage(text, language))
        AfxMessageBox(shown, MB_OK);
}

void SetAlignment(CWorksheet &sheet, CRange &range, const char *first, const char *last, long horizontal, long vertical)
{
    range = sheet.get_Range(COleVariant(first), COleVariant(last));
    range.put_HorizontalAlignment(COleVariant(horizontal));
    range.put_VerticalAlignment(COleVariant(vertical));
}

// Excel takes the addresses in any letter case; these are the ones the
// report has always passed.
const struct {
    const char *first;
    const char *last;
    long width;
} kColumnWidths[] = {{"a1", "a100", 13}, {"b1", "b100", 13}, {"C1", "C100", 13},
                     {"d1", "d100", 18}, {"e1", "e100", 13}, {"f1", "f100", 18}};

const char *const kMergedRanges[][2] = {{"A1", "G1"}, {"a2", "b2"}, {"a3", "b3"}, {"a4", "b4"}};

const struct {
    const char *cell;
    int editId;
} kUserInformation[] = {{"c2", IDC_EDIT_COMPANY},
                        {"c3", IDC_EDIT_MODEL},
                        {"c4", IDC_EDIT_SERIAL},
                        {"e2", IDC_EDIT_OPERATOR},
                        {"e3", IDC_EDIT_NOTES}};

// The list's sub-item shown in each sheet column from B to G: the sheet
// puts the wavelength and the readings before the date.
const int kSubItemOfSheetColumn[] = {2, 4, 5, 3, 1, 6};

// The number cell of a data row holds what the row's first cell shows: a
// number where that is a number written plainly, which the number cell then
// shows as typed; any other text the user typed there goes in as typed.
COleVariant NumberCell(const char *text)
{
    const std::optional<int> number = ReadShownNumber(text);
    return number ? COleVariant(static_cast<long>(*number)) : COleVariant(text);
}

} // namespace

void CMeterDlg::OnSaveOrPrint()
{
    if (m_recordCount == 0) {
        ShowReportMessage(m_edition.reportNoData, m_language);
        return;
    }

    // Every report initialises again; only a bad argument is worth telling.
    if (CoInitialize(nullptr) == E_INVALIDARG)
        ShowReportMessage(m_edition.reportInitFailed, m_language);

    COleVariant omitted(static_cast<long>(DISP_E_PARAMNOTFOUND), VT_ERROR);

    CApplication app;
    if (!app.CreateDispatch("Excel.Application")) {
        ShowReportMessage(m_edition.reportCannotStart, m_language);
        return;
    }

    CWorkbooks books(app.get_Workbooks());
    CWorkbook book(books.Add(omitted));
    CSheets sheets(book.get_Sheets());
    CWorksheet sheet(sheets.get_Item(COleVariant(1L)));
    CRange range;

    for (const auto &column : kColumnWidths) {
        range = sheet.get_Range(COleVariant(column.first), COleVariant(column.last));
        range.put_ColumnWidth(COleVariant(column.width));
    }

    for (const auto &merged : kMergedRanges) {
        range = sheet.get_Range(COleVariant(merged[0]), COleVariant(merged[1]));
        range.Merge(COleVariant(0L));
    }

    range = sheet.get_Cells();
    for (const ReportCellText &cell : kReportTitleAndLabels) {
        if (const char *text = ForLanguage(cell.text, m_language))
            range.put_Item(COleVariant(static_cast<long>(cell.row)), COleVariant(static_cast<long>(cell.column)),
                           COleVariant(text));
    }

    range = sheet.get_UsedRange();
    range.put_WrapText(COleVariant(1L));

    SetAlignment(sheet, range, "A1", "G1", xlCenter, xlCenter);
    range = sheet.get_Range(COleVariant("A1"), COleVariant("g1"));
    CFont0 font(range.get_Font());
    font.put_Size(COleVariant(16L));
    font.put_Bold(COleVariant(1L));
    SetAlignment(sheet, range, "a2", "b4", xlRight, xlCenter);
    SetAlignment(sheet, range, "d2", "d3", xlRight, xlCenter);
    SetAlignment(sheet, range, "C2", "C4", xlLeft, xlCenter);
    SetAlignment(sheet, range, "e2", "e3", xlLeft, xlCenter);
    SetAlignment(sheet, range, "A6", "g6", xlCenter, xlCenter);
    range = sheet.get_Range(COleVariant("a6"), COleVariant("g6"));
    CInterior interior(range.get_Interior());
    interior.put_ColorIndex(COleVariant(0L));
    range = sheet.get_Range(COleVariant("a6"), COleVariant("g6"));
    font = range.get_Font();
    font.put_Color(COleVariant(255L)); // red: Excel's RGB has red in the low byte
    font.put_Bold(COleVariant(1L));
    range = sheet.get_Range(COleVariant("a6"), COleVariant("g6"));
    VARIANT border = range.BorderAround(COleVariant(static_cast<long>(xlContinuous)), xlThin, 1, omitted);
    VariantClear(&border);

    for (const auto &info : kUserInformation) {
        range = sheet.get_Range(COleVariant(info.cell), omitted);
        CString text;
        GetDlgItem(info.editId)->GetWindowText(text);
        range.put_Value2(COleVariant(static_cast<const char *>(text)));
    }

    range = sheet.get_Cells();
    for (long column = 1; column <= 7; ++column) {
        if (const char *text = ForLanguage(kReportHeadings[column - 1], m_language))
            range.put_Item(COleVariant(6L), COleVariant(column), COleVariant(text));
    }

    // The list decides the rows, each numbered as the list shows it: with
    // gaps in the record numbers the list holds fewer rows than the last
    // number, and each record keeps its own number beside its readings.
    for (int i = 0; i < m_list.GetItemCount(); ++i) {
        const long row = i + 7;
        range.put_Item(COleVariant(row), COleVariant(1L), NumberCell(m_list.GetItemText(i, 0)));
        for (long column = 2; column <= 7; ++column) {
            const CString text = m_list.GetItemText(i, kSubItemOfSheetColumn[column - 2]);
            range.put_Item(COleVariant(row), COleVariant(column), COleVariant(static_cast<const char *>(text)));
        }
    }

    SetAlignment(sheet, range, "A6", "e1010", xlCenter, xlCenter);

    app.put_Visible(TRUE);
    app.put_UserControl(TRUE);
}
