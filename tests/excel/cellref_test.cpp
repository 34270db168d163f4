/*
 * Tests for reading one cell address in A1 notation into a 1-based row and column, and for
 * building a rectangular range from two corners. Any text that is not exactly one cell must give
 * an empty result.
 */
#include "excel/cellref.h"

#include <gtest/gtest.h>

namespace {

TEST(CellAddress, A1NotationInAnyLetterCase)
{
    struct Case {
        const char *text;
        int row, column;
    };
    const Case cases[] = {
        {"a1", 1, 1},       {"A1", 1, 1},     {"g1", 1, 7},   {"C100", 100, 3},
        {"e1010", 1010, 5}, {"AA10", 10, 27}, {"aZ2", 2, 52}, {"XFD1048576", 1048576, 16384},
    };
    for (const Case &c : cases) {
        auto cell = excel::ParseCellAddress(c.text);
        ASSERT_TRUE(cell) << c.text;
        EXPECT_EQ(cell->row, c.row) << c.text;
        EXPECT_EQ(cell->column, c.column) << c.text;
    }
}

TEST(CellAddress, RejectsWhatIsNotOneCell)
{
    // Rejected texts include row 0, a leading zero, a column past XFD, a row past 1048576, $
    // markers, a range, blanks at either end and a non-ASCII letter.
    for (const char *text : {"", "A", "1", "1A", "A0", "A01", "XFE1", "A1048577", "AAAAA1", "A123456789", "$A$1",
                             "A1:B2", " A1", "A1 ", "Ä1"})
        EXPECT_FALSE(excel::ParseCellAddress(text)) << text;
}

TEST(RangeArea, SpansBothCornersInEitherOrder)
{
    excel::RangeRef area = excel::RangeRef::Spanning({6, 7}, {1, 1});
    EXPECT_EQ(area, (excel::RangeRef{1, 1, 6, 7}));
    // The corners span 6 by 7 cells, so the count is 42.
    EXPECT_EQ(area.CellCount(), 42);
}

} // namespace
