// The report built through the wrapper classes as the handler builds it, and
// the written workbook read back by openpyxl.
#include "excelfixture.h"
#include "reportsteps.h"

#include "excel/dispatchobject.h"
#include "ole/oleexception.h"

#include <QJsonArray>

#include <filesystem>
#include <sys/stat.h>

namespace {

// A cell the dump left out gives an empty object, so checks on it see empty strings, false and
// null instead of failing on a missing key.
QJsonObject Cell(const QJsonObject &sheet, const char *address)
{
    return sheet["cells"].toObject()[address].toObject();
}

QString Text(const QJsonObject &sheet, const char *address)
{
    return Cell(sheet, address)["value"].toString();
}

QString Align(const QJsonObject &sheet, const char *address, const char *which)
{
    return Cell(sheet, address)["alignment"].toObject()[which].toString();
}

// Rows are in list sub-item order: number, date, wavelength, then three power texts and notes. The
// sheet reorders them, and rows 2 and 3 leave sub-items empty so that blank cells are checked too.
ReportInput ThreeRecords(int language)
{
    ReportInput input;
    input.language = language;
    input.recordCount = 3;
    input.rows = {
        {{"1", "2026-12-01 10:20", "1310nm", "-3.00dBm", "-10.25dBm", "-7.25dB", "fibra già pulita"}},
        {{"2", "2026-12-01 10:21", "1550nm", "", "-12.50dBm", "", ""}},
        {{"3", "2026-12-01 10:22", "850nm", "", "-1.00dBm", "", "备注"}},
    };
    // Company, model, serial number, operator and notes, which go to C2, C3, C4, E2 and E3.
    input.user = {"ACME", "VXL-100", "SN 42", "Rossi", "prova"};
    return input;
}

using ReportReadBack = ExcelServerTest;

TEST_F(ReportReadBack, LayoutMergesWidthsAndFormats)
{
    ASSERT_TRUE(WriteReport(ThreeRecords(0)));
    QJsonObject sheet = HandedOverSheet();

    QStringList merges;
    for (const QJsonValue &m : sheet["merges"].toArray())
        merges << m.toString();
    // Lower-case addresses passed to Merge come back upper-case. Only these four areas are merged.
    EXPECT_EQ(merges, (QStringList{"A1:G1", "A2:B2", "A3:B3", "A4:B4"}));

    const QJsonObject widths = sheet["widths"].toObject();
    // Widths read back 0.71 above the value set, so each check adds that offset. G never gets a
    // width and must be absent.
    const std::pair<const char *, double> expected[] = {{"A", 13}, {"B", 13}, {"C", 13},
                                                        {"D", 18}, {"E", 13}, {"F", 18}};
    for (const auto &[column, width] : expected)
        EXPECT_NEAR(widths[column].toDouble(), width + 0.71, 0.01) << column;
    EXPECT_FALSE(widths.contains("G"));

    QJsonObject title = Cell(sheet, "A1");
    EXPECT_EQ(title["value"].toString(), "VXL Power Meter Test Report");
    EXPECT_EQ(title["font"].toObject()["size"].toDouble(), 16);
    EXPECT_TRUE(title["font"].toObject()["bold"].toBool());
    EXPECT_EQ(Align(sheet, "A1", "horizontal"), "center");
    EXPECT_EQ(Align(sheet, "A1", "vertical"), "center");

    // Labels sit right-aligned against their values, and the values are left-aligned.
    for (const char *label : {"A2", "A3", "A4", "D2", "D3"}) {
        EXPECT_EQ(Align(sheet, label, "horizontal"), "right") << label;
        EXPECT_EQ(Align(sheet, label, "vertical"), "center") << label;
    }
    for (const char *value : {"C2", "C3", "C4", "E2", "E3"}) {
        EXPECT_EQ(Align(sheet, value, "horizontal"), "left") << value;
        EXPECT_EQ(Align(sheet, value, "vertical"), "center") << value;
    }
    EXPECT_EQ(Text(sheet, "A4"), "Serial No:");
    EXPECT_EQ(Text(sheet, "D3"), "Notes:");
    EXPECT_EQ(Text(sheet, "C2"), "ACME");
    EXPECT_EQ(Text(sheet, "E3"), "prova");

    const char *headings[] = {"A6", "B6", "C6", "D6", "E6", "F6", "G6"};
    for (const char *heading : headings) {
        QJsonObject cell = Cell(sheet, heading);
        QJsonObject font = cell["font"].toObject();
        // put_Color(255) puts red in the low byte, which reads back as ARGB FFFF0000.
        EXPECT_EQ(font["color"].toString(), "FFFF0000") << heading;
        EXPECT_TRUE(font["bold"].toBool()) << heading;
        EXPECT_EQ(Align(sheet, heading, "horizontal"), "center") << heading;
        // ColorIndex 0 on the headings leaves them without any fill pattern.
        EXPECT_EQ(cell["fill"].toObject()["pattern"].toString(), "") << heading;
        QJsonObject border = cell["border"].toObject();
        for (const char *edge : {"top", "bottom"}) {
            EXPECT_EQ(border[edge].toObject()["style"].toString(), "thin") << heading << edge;
            EXPECT_EQ(border[edge].toObject()["color"].toString(), "FF000000") << heading << edge;
        }
        // BorderAround draws only the outline of A6:G6. Every heading has top and bottom edges,
        // but only A6 has a left edge and only G6 has a right edge.
        EXPECT_EQ(border["left"].toObject()["style"].toString(), heading == headings[0] ? "thin" : "") << heading;
        EXPECT_EQ(border["right"].toObject()["style"].toString(), heading == headings[6] ? "thin" : "") << heading;
    }
    EXPECT_EQ(Text(sheet, "B6"), "Wave Length");
    EXPECT_EQ(Text(sheet, "G6"), "Notes");
    // The outline must not spill onto the row below the headings.
    EXPECT_TRUE(Cell(sheet, "A7")["border"].toObject()["top"].toObject()["style"].isNull());
}

TEST_F(ReportReadBack, DataRowsInTheSheetsColumnOrder)
{
    ASSERT_TRUE(WriteReport(ThreeRecords(0)));
    QJsonObject sheet = HandedOverSheet();
    // Column A holds the record number as a numeric cell: rows 7, 8 and 9 hold 1, 2 and 3.
    for (int i = 0; i < 3; ++i) {
        std::string address = "A" + std::to_string(7 + i);
        QJsonObject number = Cell(sheet, address.c_str());
        EXPECT_EQ(number["type"].toString(), "n");
        EXPECT_EQ(number["value"].toDouble(), i + 1);
    }
    // B from sub-item 2, C 4, D 5, E 3, F 1, G 6.
    EXPECT_EQ(Text(sheet, "B7"), "1310nm");
    EXPECT_EQ(Text(sheet, "C7"), "-10.25dBm");
    EXPECT_EQ(Text(sheet, "D7"), "-7.25dB");
    EXPECT_EQ(Text(sheet, "E7"), "-3.00dBm");
    EXPECT_EQ(Text(sheet, "F7"), "2026-12-01 10:20");
    EXPECT_EQ(Text(sheet, "G7"), "fibra già pulita");
    // The date text is kept as a string, not converted to a date or number.
    EXPECT_EQ(Cell(sheet, "F7")["type"].toString(), "s");
    EXPECT_EQ(Text(sheet, "G9"), "备注");
    // Record 2 has an empty sub-item 5, which leaves D8 without a value. Row 10 lies past the
    // three records.
    EXPECT_TRUE(Cell(sheet, "D8")["value"].isNull());
    EXPECT_TRUE(Cell(sheet, "A10")["value"].isNull());
}

// The last Align covers A6:E1010. F and G and row 1011 lie outside it, and an empty cell such as
// C500 still carries the alignment.
TEST_F(ReportReadBack, CentringCoversAToEOfRows6To1010Only)
{
    ASSERT_TRUE(WriteReport(ThreeRecords(0)));
    QJsonObject sheet = HandedOverSheet();
    for (const char *centred : {"A7", "E9", "C500", "E1010"}) {
        EXPECT_EQ(Align(sheet, centred, "horizontal"), "center") << centred;
        EXPECT_EQ(Align(sheet, centred, "vertical"), "center") << centred;
    }
    for (const char *plain : {"F7", "G7", "A1011"})
        EXPECT_EQ(Align(sheet, plain, "horizontal"), "") << plain;
}

// Wrap is set on the used range while only the title, labels and merges exist, which is A1:G4.
// Headings, data and column H are written later or lie outside, so they stay unwrapped.
TEST_F(ReportReadBack, WrapOnTheUsedRangeOfTitleLabelsAndMerges)
{
    ASSERT_TRUE(WriteReport(ThreeRecords(0)));
    QJsonObject sheet = HandedOverSheet();
    for (const char *wrapped : {"A1", "A2", "C3", "D2", "E4", "G4"})
        EXPECT_TRUE(Cell(sheet, wrapped)["alignment"].toObject()["wrap"].toBool()) << wrapped;
    for (const char *unwrapped : {"A6", "A7", "H1"})
        EXPECT_FALSE(Cell(sheet, unwrapped)["alignment"].toObject()["wrap"].toBool()) << unwrapped;
}

TEST_F(ReportReadBack, ChineseAndItalianTextsIntact)
{
    struct Case {
        int language;
        const char *a1, *a4, *d2, *b6, *d6;
    };
    const Case cases[] = {
        {1, "测试报告", "仪表序列号:", "测试操作人:", "波长", "相对功率值"},
        {2, "Test Report", "Seriale:", "Operatore:", "LUNGHEZZA D'ONDA", "Relative POTENZA"},
    };
    for (const Case &c : cases) {
        // HandedOverSheet expects exactly one file, so the previous case's hand-over is forgotten
        // first.
        m_handOver->opened.clear();
        ASSERT_TRUE(WriteReport(ThreeRecords(c.language)));
        QJsonObject sheet = HandedOverSheet();
        EXPECT_EQ(Text(sheet, "A1"), QString::fromUtf8(c.a1));
        EXPECT_EQ(Text(sheet, "A4"), QString::fromUtf8(c.a4));
        EXPECT_EQ(Text(sheet, "D2"), QString::fromUtf8(c.d2));
        EXPECT_EQ(Text(sheet, "B6"), QString::fromUtf8(c.b6));
        EXPECT_EQ(Text(sheet, "D6"), QString::fromUtf8(c.d6));
    }
}

// Language 7 selects no texts, and empty edits write empty strings. No title, label, heading or
// user cell gets a value.
TEST_F(ReportReadBack, UnknownLanguageAndEmptyEditsLeaveTheirCellsEmpty)
{
    ReportInput input = ThreeRecords(7);
    input.user = {};
    ASSERT_TRUE(WriteReport(input));
    QJsonObject sheet = HandedOverSheet();
    for (const char *empty : {"A1", "A2", "D3", "A6", "G6", "C2", "C3", "C4", "E2", "E3"})
        EXPECT_TRUE(Cell(sheet, empty)["value"].isNull()) << empty;
    // Formats and data are written all the same.
    EXPECT_EQ(Cell(sheet, "A6")["font"].toObject()["color"].toString(), "FFFF0000");
    EXPECT_EQ(Text(sheet, "B7"), "1310nm");
}

// Five records against three list rows: rows 10 and 11 get the numbers 4 and 5 but empty texts, so
// A11 holds 5.
TEST_F(ReportReadBack, MoreRecordsThanListRowsGiveNumberedEmptyRows)
{
    ReportInput input = ThreeRecords(0);
    input.recordCount = 5;
    ASSERT_TRUE(WriteReport(input));
    QJsonObject sheet = HandedOverSheet();
    EXPECT_EQ(Cell(sheet, "A11")["value"].toDouble(), 5);
    for (const char *empty : {"B10", "C11", "G11"})
        EXPECT_TRUE(Cell(sheet, empty)["value"].isNull()) << empty;
}

// Two reports go to two distinct .xlsx files in the report folder, which is created with mode
// 0700. The second file holds the language-1 title.
TEST_F(ReportReadBack, EachReportIsItsOwnFileInAPrivateFolder)
{
    ASSERT_TRUE(WriteReport(ThreeRecords(0)));
    ASSERT_TRUE(WriteReport(ThreeRecords(1)));
    ASSERT_EQ(m_handOver->opened.size(), 2u);
    EXPECT_NE(m_handOver->opened[0], m_handOver->opened[1]);
    for (const std::string &path : m_handOver->opened) {
        EXPECT_EQ(std::filesystem::path(path).parent_path(), ReportFolder());
        EXPECT_EQ(std::filesystem::path(path).extension(), ".xlsx");
    }
    struct stat info;
    ASSERT_EQ(stat(ReportFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(Text(ReadBackSheet(m_handOver->opened[1]), "A1"), "测试报告");
}

// With no program available, CreateDispatch fails, so WriteReport returns false before anything is
// opened.
TEST_F(ReportReadBack, StartFailsWithoutASpreadsheetProgram)
{
    m_handOver->available = false;
    EXPECT_FALSE(WriteReport(ThreeRecords(0)));
    EXPECT_TRUE(m_handOver->opened.empty());
}

} // namespace

namespace {

// A member call set to fail part-way aborts the report with the dispatch exception and nothing is
// handed over. After the failure is switched off with 0, the same report goes through once.
TEST_F(ReportReadBack, CallFailingHalfWayRaisesAndHandsNothingOver)
{
    excel::FailMemberCallForTesting(40);
    EXPECT_THROW(WriteReport(ThreeRecords(0)), COleDispatchException);
    excel::FailMemberCallForTesting(0);
    EXPECT_TRUE(m_handOver->opened.empty());
    ASSERT_TRUE(WriteReport(ThreeRecords(0)));
    EXPECT_EQ(m_handOver->opened.size(), 1u);
}

} // namespace
