// The server's members driven through the wrapper classes, outside the
// report's own sequence: refusals, colours, and what is handed over when.
#include "excelfixture.h"

#include "excel/excel.h"
#include "excel/reportfolder.h"
#include "ole/afxdisp.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

const COleVariant kOmitted(static_cast<long>(DISP_E_PARAMNOTFOUND), VT_ERROR);

class ServerTest : public ExcelServerTest {
protected:
    void SetUp() override
    {
        ExcelServerTest::SetUp();
        ASSERT_TRUE(m_app.CreateDispatch("Excel.Application"));
        CWorkbooks books(m_app.get_Workbooks());
        CWorkbook book(books.Add(kOmitted));
        CSheets sheets(book.get_Sheets());
        m_sheet.AttachDispatch(sheets.get_Item(COleVariant(1L)));
    }

    CRange Range(const char *first, const char *last = nullptr)
    {
        return CRange(m_sheet.get_Range(COleVariant(first), last ? COleVariant(last) : kOmitted));
    }

    CApplication m_app;
    CWorksheet m_sheet;
};

TEST_F(ServerTest, ArgumentsTheReportNeverPassesRaiseTheDispatchException)
{
    CRange cells(m_sheet.get_Cells());
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"second sheet", [&] { CSheets(CWorkbook(CWorkbooks(m_app.get_Workbooks()).Add(kOmitted)).get_Sheets())
                                   .get_Item(COleVariant(2L)); }},
        {"template", [&] { CWorkbooks(m_app.get_Workbooks()).Add(COleVariant("report.xltx")); }},
        {"area as one address", [&] { Range("A1:B2"); }},
        {"absolute address", [&] { Range("$A$1"); }},
        {"number as address", [&] { m_sheet.get_Range(COleVariant(1L), kOmitted); }},
        {"unknown alignment", [&] { Range("a1").put_HorizontalAlignment(COleVariant(12345L)); }},
        {"vertical left", [&] { Range("a1").put_VerticalAlignment(COleVariant(-4131L)); }},
        {"alignment as text", [&] { Range("a1").put_HorizontalAlignment(COleVariant("center")); }},
        {"merge across", [&] { Range("a1", "b2").Merge(COleVariant(1L)); }},
        {"dashed border", [&] { Range("a1").BorderAround(COleVariant(-4115L), 2, 1, kOmitted); }},
        {"border colour", [&] { Range("a1").BorderAround(COleVariant(1L), 2, 1, COleVariant(255L)); }},
        {"border colour index", [&] { Range("a1").BorderAround(COleVariant(1L), 2, 57, kOmitted); }},
        {"font size 0", [&] { CFont0(Range("a1").get_Font()).put_Size(COleVariant(0L)); }},
        {"colour beyond RGB", [&] { CFont0(Range("a1").get_Font()).put_Color(COleVariant(0x1000000L)); }},
        {"colour index 57", [&] { CInterior(Range("a1").get_Interior()).put_ColorIndex(COleVariant(57L)); }},
        {"item with one index", [&] {
             static const BYTE params[] = VTS_VARIANT VTS_VARIANT;
             COleVariant row(1L), value("x");
             cells.InvokeHelper(0xAA, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, &row, &value);
         }},
        {"item beyond the sheet", [&] { cells.put_Item(COleVariant(1048577L), COleVariant(1L), COleVariant(1L)); }},
        {"item row 0", [&] { cells.put_Item(COleVariant(0L), COleVariant(1L), COleVariant(1L)); }},
        {"boolean cell value", [&] { cells.put_Item(COleVariant(1L), COleVariant(1L), COleVariant(1L, VT_BOOL)); }},
        {"text too long", [&] {
             std::string text(32768, 'x');
             Range("c2").put_Value2(COleVariant(text.c_str()));
         }},
        {"wrap the whole sheet", [&] { cells.put_WrapText(COleVariant(1L)); }},
        {"column width 256", [&] { Range("a1").put_ColumnWidth(COleVariant(256L)); }},
    };
    for (const auto &[name, call] : cases)
        EXPECT_THROW(call(), COleDispatchException) << name;
}

TEST_F(ServerTest, FailureTextNamesTheMemberAndTheReason)
{
    try {
        Range("a1").put_HorizontalAlignment(COleVariant(12345L));
        FAIL() << "no exception";
    } catch (const COleDispatchException &e) {
        EXPECT_EQ(e.m_strDescription,
                  "Unable to set the HorizontalAlignment property of the Range class: "
                  "The value 12345 is not supported for HorizontalAlignment.");
        EXPECT_EQ(e.m_scError, E_INVALIDARG);
    }
}

TEST_F(ServerTest, MembersOutsideTheTableAreNotFound)
{
    CRange range = Range("a1");
    // Value2 exists as a put only; 0x6 is no member of Range here.
    for (auto [id, flags] : {std::pair<DISPID, WORD>{0x56C, DISPATCH_PROPERTYGET}, {0x6, DISPATCH_METHOD}}) {
        try {
            range.InvokeHelper(id, flags, VT_EMPTY, nullptr, nullptr);
            FAIL() << "no exception for " << id;
        } catch (const COleException &e) {
            EXPECT_EQ(e.m_sc, DISP_E_MEMBERNOTFOUND);
        }
    }
}

TEST_F(ServerTest, ColoursFillsAndItemsRelativeToTheirRange)
{
    CInterior(Range("a1").get_Interior()).put_ColorIndex(COleVariant(6L));
    CInterior(Range("b1").get_Interior()).put_ColorIndex(COleVariant(1L));
    CInterior(Range("c1").get_Interior()).put_ColorIndex(COleVariant(-4142L));
    CFont0(Range("a2").get_Font()).put_Color(COleVariant(0L));
    CFont0(Range("b2").get_Font()).put_Color(COleVariant(0xFF0000L));   // blue: red sits in the low byte
    CFont0(Range("c2").get_Font()).put_Size(COleVariant(9.5));
    Range("d4", "b3").put_Item(COleVariant(1L), COleVariant(2L), COleVariant(2.5));
    Range("a5").put_Value2(COleVariant(""));
    Range("a6").put_Value2(COleVariant("=cmd|' /C calc'!A0"));
    m_app.put_Visible(TRUE);

    QJsonObject cells = HandedOverSheet()["cells"].toObject();
    auto fill = [&](const char *a) { return cells[a].toObject()["fill"].toObject(); };
    auto font = [&](const char *a) { return cells[a].toObject()["font"].toObject(); };
    EXPECT_EQ(fill("A1")["pattern"].toString(), "solid");
    EXPECT_EQ(fill("A1")["color"].toString(), "FFFFFF00");
    EXPECT_EQ(fill("B1")["color"].toString(), "FF000000");
    EXPECT_FALSE(cells.contains("C1"));
    EXPECT_EQ(font("A2")["color"].toString(), "FF000000");
    EXPECT_EQ(font("B2")["color"].toString(), "FF0000FF");
    EXPECT_EQ(font("C2")["size"].toDouble(), 9.5);
    EXPECT_EQ(cells["C3"].toObject()["value"].toDouble(), 2.5);
    EXPECT_FALSE(cells.contains("A5"));
    EXPECT_EQ(cells["A6"].toObject()["type"].toString(), "s");
    EXPECT_EQ(cells["A6"].toObject()["value"].toString(), "=cmd|' /C calc'!A0");
}

TEST_F(ServerTest, NothingIsWrittenOrHandedOverUntilVisible)
{
    Range("a1").put_Value2(COleVariant("x"));
    m_app.put_UserControl(TRUE);
    EXPECT_TRUE(m_handOver->opened.empty());
    EXPECT_FALSE(std::filesystem::exists(ReportFolder()));
    m_app.put_Visible(TRUE);
    m_app.put_Visible(TRUE);   // already visible: no second file
    EXPECT_EQ(m_handOver->opened.size(), 1u);
}

TEST_F(ServerTest, WorkbookDroppedWhenReleasedBeforeVisible)
{
    EXPECT_THROW(Range("a1").put_HorizontalAlignment(COleVariant(3L)), COleDispatchException);
    m_sheet.ReleaseDispatch();
    m_app.ReleaseDispatch();
    EXPECT_TRUE(m_handOver->opened.empty());
    EXPECT_FALSE(std::filesystem::exists(ReportFolder()));
}

TEST_F(ServerTest, UnusableFolderOrProgramFailsVisibleAndHandsNothingOver)
{
    Range("a1").put_Value2(COleVariant("x"));
    std::ofstream(ReportFolder()) << "a file where the folder should be";
    EXPECT_THROW(m_app.put_Visible(TRUE), COleDispatchException);
    EXPECT_TRUE(m_handOver->opened.empty());

    std::filesystem::remove(ReportFolder());
    m_handOver->opens = false;
    EXPECT_THROW(m_app.put_Visible(TRUE), COleDispatchException);
}

} // namespace
