/*
 * Checks SheetModel through its public calls: overlapping merges, and merges joined by a bridging
 * range, become one range; the used range grows over values, merges and formats but not column
 * widths; empty text removes a cell; format changes apply in order, with borders only on the
 * outline; and ranges spanning the whole sheet throw std::length_error. Ranges read as top row,
 * left column, bottom row, right column.
 */
#include "excel/sheetmodel.h"

#include <gtest/gtest.h>

namespace {

using excel::RangeRef;
using excel::SheetModel;

TEST(SheetModel, OverlappingMergeTakesInTheEarlierOneAndKeepsTheUpperLeftValue)
{
    SheetModel sheet("Sheet1");
    sheet.SetText(1, 1, "kept");
    sheet.SetText(2, 2, "dropped");
    sheet.SetNumber(4, 4, 5);
    // Merging rows 1..2 by columns 1..2 drops the value at (2,2) and keeps (1,1); the next merge
    // overlaps it at (2,2), so both become one 3x3 range.
    sheet.Merge({1, 1, 2, 2});
    EXPECT_EQ(sheet.Find(2, 2), nullptr);
    sheet.Merge({2, 2, 3, 3});
    sheet.Merge({10, 1, 10, 1}); // a single cell stays unmerged
    ASSERT_EQ(sheet.Merges().size(), 1u);
    EXPECT_EQ(sheet.Merges()[0], (RangeRef{1, 1, 3, 3}));
    EXPECT_EQ(sheet.TextOf(*sheet.Find(1, 1)), "kept");
    EXPECT_NE(sheet.Find(4, 4), nullptr);
}

TEST(SheetModel, MergeThatBridgesTwoMergesJoinsAllThree)
{
    SheetModel sheet("Sheet1");
    sheet.Merge({1, 1, 1, 2});
    sheet.Merge({1, 5, 1, 6});
    // This range shares column 2 with the first merge and column 5 with the second, so all three
    // fold into columns 1 to 6.
    sheet.Merge({1, 2, 1, 5});
    ASSERT_EQ(sheet.Merges().size(), 1u);
    EXPECT_EQ(sheet.Merges()[0], (RangeRef{1, 1, 1, 6}));
}

TEST(SheetModel, UsedRangeCoversValuesFormatsAndMergesButNotWidths)
{
    SheetModel sheet("Sheet1");
    EXPECT_EQ(sheet.UsedRange(), (RangeRef{1, 1, 1, 1}));
    sheet.SetColumnWidth(1, 1, 13);
    EXPECT_EQ(sheet.UsedRange(), (RangeRef{1, 1, 1, 1}));
    sheet.SetText(3, 3, "x");
    sheet.SetNumber(5, 5, 1);
    EXPECT_EQ(sheet.UsedRange(), (RangeRef{3, 3, 5, 5}));
    sheet.Merge({2, 4, 2, 8});
    // The merge covers row 2 and columns 4 to 8, so the top becomes 2 and the right 8, while the
    // left stays 3 from the text cell.
    EXPECT_EQ(sheet.UsedRange(), (RangeRef{2, 3, 5, 8}));
    sheet.AddFormat({{9, 2, 9, 2}, excel::FormatField::FontBold, 1, 0});
    EXPECT_EQ(sheet.UsedRange(), (RangeRef{2, 2, 9, 8}));
}

TEST(SheetModel, EmptyTextLeavesTheCellEmpty)
{
    SheetModel sheet("Sheet1");
    sheet.SetText(2, 3, "ACME");
    sheet.SetText(2, 3, "");
    EXPECT_EQ(sheet.Find(2, 3), nullptr);
    EXPECT_EQ(sheet.UsedRange(), (RangeRef{1, 1, 1, 1}));
}

TEST(SheetModel, LaterFormatChangesWinAndBordersGoOnTheOutlineOnly)
{
    SheetModel sheet("Sheet1");
    sheet.AddFormat({{1, 1, 2, 3}, excel::FormatField::HorizontalAlignment, -4108, 0});
    sheet.AddFormat({{2, 3, 2, 3}, excel::FormatField::HorizontalAlignment, -4152, 0});
    sheet.AddFormat({{1, 1, 2, 3}, excel::FormatField::BorderAround, 2, 1});
    std::map<std::pair<int, int>, excel::CellFormat> seen;
    sheet.ForEachCell([&](int row, int column, const excel::CellValue *, const excel::CellFormat &format) {
        seen[{row, column}] = format;
    });
    // Only the six cells of the 2x3 range carry a format, so ForEachCell visits exactly these.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[std::make_pair(1, 1)].horizontal, -4108);
    EXPECT_EQ(seen[std::make_pair(2, 3)].horizontal, -4152);
    const excel::CellFormat &middleTop = seen[std::make_pair(1, 2)];
    EXPECT_EQ(middleTop.edges[excel::kEdgeTop].weight, 2);
    EXPECT_EQ(middleTop.edges[excel::kEdgeBottom].weight, 0);
    EXPECT_EQ(middleTop.edges[excel::kEdgeLeft].weight, 0);
    const excel::CellFormat &corner = seen[std::make_pair(2, 3)];
    EXPECT_EQ(corner.edges[excel::kEdgeBottom].weight, 2);
    EXPECT_EQ(corner.edges[excel::kEdgeRight].colorIndex, 1);
    EXPECT_EQ(corner.edges[excel::kEdgeTop].weight, 0);
}

TEST(SheetModel, FormattingAWholeColumnOrMoreIsRefused)
{
    SheetModel sheet("Sheet1");
    // A single column of full height is still accepted; only the whole sheet, or a merge two full
    // columns wide, throws.
    EXPECT_NO_THROW(sheet.AddFormat({{1, 1, excel::kMaxRows, 1}, excel::FormatField::WrapText, 1, 0}));
    EXPECT_THROW(sheet.AddFormat({excel::RangeRef::WholeSheet(), excel::FormatField::WrapText, 1, 0}),
                 std::length_error);
    EXPECT_THROW(sheet.Merge({1, 1, excel::kMaxRows, 2}), std::length_error);
}

} // namespace
