#include "excel/rowheight.h"

#include <gtest/gtest.h>

namespace {

TEST(RowHeight, TextsWrapAtTheCellsWidthAsASpreadsheetProgramShowsThem)
{
    struct Case {
        const char *text;
        double width, size;
        bool bold;
        int lines;
    };
    const Case cases[] = {
        {"ACME", 13, 11, false, 1},
        // Six Chinese characters fill a column 13 wide at 11 points.
        {"光纤测试有限", 13, 11, false, 1},
        {"光纤测试有限公司", 13, 11, false, 2},
        // Words move down whole: "Fibre Optic", "Test", "Laboratories",
        // "S.p.A.".
        {"Fibre Optic Test Laboratories S.p.A.", 13, 11, false, 4},
        // A word wider than the cell breaks at the edge.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 13, 11, false, 4},
        {"one\ntwo\n\nfour", 13, 11, false, 4},
        {"", 13, 11, false, 1},
        // The title across A1:G1 (six set widths and G's default).
        {"VXL Power Meter Test Report", 96.43, 16, true, 1},
        {"测试报告", 96.43, 16, true, 1},
        // A cell narrower than one character still shows one on each line.
        {"光纤", 0.5, 11, false, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(excel::WrappedLines(c.text, c.width, c.size, c.bold), c.lines) << c.text;
}

TEST(RowHeight, LinesOfEastAsianTextsAndLargerFontsNeedMoreThanTheDefaultRow)
{
    EXPECT_DOUBLE_EQ(excel::LinesHeight("ACME", 1, 11), excel::kDefaultRowHeight);
    EXPECT_GT(excel::LinesHeight("公司名称:", 1, 11), excel::kDefaultRowHeight);
    EXPECT_GT(excel::LinesHeight("VXL Power Meter Test Report", 1, 16), 21);
    EXPECT_DOUBLE_EQ(excel::LinesHeight("ACME", 3, 11), 3 * excel::kDefaultRowHeight);
}

} // namespace
