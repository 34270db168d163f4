#include "excel/rowheight.h"

#include "excel/sheetmodel.h"
#include "excel/workbookmodel.h"
#include "excel/xlsxexport.h"
#include "excelfixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The lines are those Gnumeric printed for each text at that width with the
// fonts a desktop without Calibri has (DejaVu Sans, WenQuanYi Zen Hei);
// LibreOffice printed no more for any of them. The estimate may give a line
// more, which shows as space, but never fewer, which would cut the text.
TEST(RowHeight, TextsTakeAtLeastTheLinesTheSpreadsheetProgramsPrintThemOn)
{
    struct Case {
        const char *text;
        double width, size;
        bool bold;
        int printed;
    };
    const Case cases[] = {
        {"ACME", 13, 11, false, 1},
        // Five Chinese characters to a line in a column 13 wide.
        {"深圳市光纤通信测试设备有限责任公司", 13, 11, false, 4},
        {"光纤测试有限", 13, 11, false, 2},
        {"OPM-350 手持式光功率计", 13, 11, false, 3},
        // Words move down whole ("Fibre Optic", "Test", ...); a word wider
        // than the cell breaks where it reaches the edge ("Internation-",
        // "al Ltd").
        {"Fibre Optic Test Laboratories S.p.A.", 13, 11, false, 4},
        {"Northern Photonics Measurement International Ltd", 13, 11, false, 6},
        {"Connectors cleaned before every measurement, reference taken at 1310nm", 13, 11, false, 9},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 13, 11, false, 4},
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 13, 11, false, 7},
        {"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii", 13, 11, false, 3},
        // A line breaks after a hyphen ("4-0042-", "ABCDEFGH-"), but not
        // between a hyphen and a number ("Wójcik", "SN-2026-", "0042").
        {"SN20261214-0042-ABCDEFGH-XYZ", 13, 11, false, 4},
        {"Wójcik SN-2026-0042", 13, 11, false, 3},
        {"one\ntwo\n\nfour", 13, 11, false, 4},
        {"", 13, 11, false, 1},
        // The title across A1:G1 (six set widths and G's default).
        {"VXL Power Meter Test Report", 96.43, 16, true, 1},
        {"测试报告", 96.43, 16, true, 1},
        // A cell narrower than one character still shows one on each line.
        {"光纤", 0.5, 11, false, 2},
    };
    for (const Case &c : cases) {
        const int lines = excel::WrappedLines(c.text, c.width, c.size, c.bold);
        EXPECT_GE(lines, c.printed) << c.text;
        EXPECT_LE(lines, c.printed + 1) << c.text;
    }
}

TEST(RowHeight, LinesOfEastAsianTextsAndLargerFontsNeedMoreThanTheDefaultRow)
{
    EXPECT_DOUBLE_EQ(excel::LinesHeight("ACME", 1, 11), excel::kDefaultRowHeight);
    EXPECT_GT(excel::LinesHeight("公司名称:", 1, 11), excel::kDefaultRowHeight);
    EXPECT_GT(excel::LinesHeight("VXL Power Meter Test Report", 1, 16), 21);
    EXPECT_DOUBLE_EQ(excel::LinesHeight("ACME", 3, 11), 3 * excel::kDefaultRowHeight);
}

// A spreadsheet row is at most 409 points high; a taller one is not a row a
// program shows or prints as written (LibreOffice drops what lies below).
TEST(RowHeight, NoRowIsTallerThanASpreadsheetRowCanBe)
{
    std::string note;
    while (note.size() < 900)
        note += "fibre cleaned, ";
    auto sheet = std::make_shared<excel::SheetModel>("Sheet1");
    sheet->SetColumnWidth(5, 5, 13);
    sheet->SetText(2, 5, "Rossi");
    sheet->SetText(3, 5, note);
    sheet->AddFormat({{2, 5, 3, 5}, excel::FormatField::WrapText, 1, 0});
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath("note.xlsx").toStdString();
    excel::WriteXlsx({"Book1", {sheet}}, path);
    const QJsonObject heights = ReadBackSheet(path)["heights"].toObject();
    EXPECT_DOUBLE_EQ(heights["3"].toDouble(), excel::kMaxRowHeight);
    EXPECT_FALSE(heights.contains("2"));
}

} // namespace
