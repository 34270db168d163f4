// The save-or-print button of the full edition: the user downloads the
// records from the meter, types the user information, clicks the button and
// gets a workbook, read back here by openpyxl, or a message when there is
// nothing to report or no spreadsheet program to hand it to.
#include "vxlprogramtest.h"

#include "cellsteps.h"
#include "console/texts.h"
#include "dialogbytes.h"
#include "excel/desktophandover.h"
#include "excel/dispatchobject.h"
#include "excelfixture.h"
#include "meter_model.h"
#include "ole/com.h"
#include "reportscenario.h"
#include "resources/resource.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using reportscenario::Download;
using reportscenario::ThreeRecords;
using reportscenario::Type;
using reportscenario::TypeUserInformation;

using Row = std::array<const char *, 7>; // sub-items 0 to 6, as the receiver fills them

// Rows put into the list directly, for the tests of the report's failures
// and of a language code outside the three, where a download adds nothing.
const std::vector<Row> kThreeRows = {
    {"1", "2026-12-01 10:20:05", "1310nm", "-3.00dBm", "-10.25dBm", "-7.25dB", "fibra già pulita"},
    {"2", "2026-12-01 10:21:40", "1550nm", "", "-12.50dBm", "", ""},
    {"3", "2026-12-01 10:22:13", "850nm", "", "-1.00dBm", "", "备注"},
};

// Counts the server's starts: each CreateDispatch asks the hand-over first.
class CountingHandOver : public RecordingHandOver {
public:
    bool IsAvailable() override
    {
        ++starts;
        return RecordingHandOver::IsAvailable();
    }
    int starts = 0;
};

// The list as a download leaves it: the columns of the language and one row
// per record.
void FillList(CDRQDlg &dlg, const std::vector<Row> &rows, int recordCount)
{
    if (const ColumnLayout *columns = ColumnsForLanguage(dlg.m_language)) {
        for (int c = 0; c < 7; ++c)
            dlg.m_list.InsertColumn(c, columns[c].title, columns[c].format, columns[c].width);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const int item = dlg.m_list.InsertItem(static_cast<int>(i), rows[i][0]);
        for (int sub = 1; sub < 7; ++sub)
            dlg.m_list.SetItemText(item, sub, rows[i][static_cast<size_t>(sub)]);
    }
    dlg.m_recordCount = recordCount;
}

void ClickSave(QWidget *window) { QTest::mouseClick(guitest::Control(window, IDC_BTN_SAVE), Qt::LeftButton); }

class ReportTest : public reportscenario::ReportFixture<ProgramTest, CountingHandOver> {
protected:
    // Picks the language at `position` in the language list, as a person
    // does; that empties the record list.
    static void PickLanguage(CDRQDlg &dlg, QWidget *window, int position)
    {
        dialogbytes::PickInList(qobject_cast<QComboBox *>(guitest::Control(window, IDC_COMBO_LANGUAGE)), position);
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_language == LanguageAtListPosition(position); }));
        ASSERT_EQ(dlg.m_list.GetItemCount(), 0);
    }

    void download(CDRQDlg &dlg, QWidget *window, const std::vector<testsupport::MeterRecord> &records)
    {
        Download(dlg, window, m_model, records);
    }

    QJsonObject Workbook(size_t n) const
    {
        EXPECT_GT(m_handOver->opened.size(), n);
        return n < m_handOver->opened.size() ? ReadBackSheet(m_handOver->opened[n]) : QJsonObject();
    }
};

// The settings of a start in `language` whose wavelength list names the
// meter's wavelength indexes.
std::string Settings(int language)
{
    return "[Section]\nLanguage=" + std::to_string(language) + "\n" + reportscenario::kReferenceWaves;
}

QJsonObject Cell(const QJsonObject &sheet, const char *address)
{
    return sheet["cells"].toObject()[address].toObject();
}

std::string Text(const QJsonObject &sheet, const char *address)
{
    return Cell(sheet, address)["value"].toString().toStdString();
}

bool Empty(const QJsonObject &sheet, const char *address)
{
    const QJsonValue value = Cell(sheet, address)["value"];
    return value.isNull() || value.isUndefined() || value.toString().isEmpty();
}

std::string Alignment(const QJsonObject &sheet, const char *address)
{
    const QJsonObject a = Cell(sheet, address)["alignment"].toObject();
    return a["horizontal"].toString().toStdString() + "/" + a["vertical"].toString().toStdString();
}

TEST_F(ReportTest, WithoutRecordsTellsSoInTheLanguageAndStartsNothing)
{
    // A code outside the three comes only from the settings file; the
    // languages are then picked in the list.
    const struct {
        int position; // in the language list
        std::vector<std::string> boxes;
    } picks[] = {{1, {"NO DATA!"}}, {0, {"无数据!"}}, {2, {"NESSUN DATO!"}}};
    writeSettings(Settings(7));
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        ASSERT_EQ(dlg.m_language, 7);
        ClickSave(window);
        EXPECT_EQ(ShownBoxTexts(), std::vector<std::string>{});
        for (const auto &pick : picks) {
            PickLanguage(dlg, window, pick.position);
            win32::ClearShownMessageBoxes();
            ClickSave(window);
            EXPECT_EQ(ShownBoxTexts(), pick.boxes) << pick.position;
        }
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(m_handOver->starts, 0);
    EXPECT_TRUE(m_handOver->opened.empty());
}

TEST_F(ReportTest, WithoutASpreadsheetProgramTellsSoAndLeavesTheDialogAsItWas)
{
    const struct {
        int position; // in the language list; -1: the code 7 of the settings file
        std::vector<std::string> boxes;
    } cases[] = {{-1, {}},
                 {1, {"CANN'T CREAT Excel APPLATION!"}},
                 {0, {"无法创建Excel应用!"}},
                 {2, {"APPLICAZIONE EXCEL NON PUO ESSERE CREATO!"}}};
    m_handOver->available = false;
    writeSettings(Settings(7));
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        Type(window, IDC_EDIT_COMPANY, "ACME");
        for (const auto &c : cases) {
            if (c.position >= 0)
                PickLanguage(dlg, window, c.position);
            download(dlg, window, ThreeRecords());
            ASSERT_FALSE(HasFatalFailure()) << c.position;
            ClickSave(window);
            EXPECT_EQ(ShownBoxTexts(), c.boxes) << c.position;
            EXPECT_EQ(dlg.m_recordCount, 3);
            EXPECT_EQ(dlg.m_list.GetItemCount(), 3);
            EXPECT_EQ(dlg.m_list.GetItemText(0, 5), "-7.25dB");
            EXPECT_EQ(qobject_cast<QLineEdit *>(guitest::Control(window, IDC_EDIT_COMPANY))->text(), "ACME");
        }
        dlg.EndDialog(IDOK);
    });
    // Each click tried to start the server again.
    EXPECT_EQ(m_handOver->starts, 4);
    EXPECT_TRUE(m_handOver->opened.empty());
}

TEST_F(ReportTest, AFailedInitialisationIsToldAndTheReportGoesOn)
{
    OleSetCoInitializeResultForTesting(E_INVALIDARG);
    std::vector<std::string> boxesWhenHandedOver;
    writeSettings("[Section]\nLanguage=2\n");
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        FillList(dlg, kThreeRows, 3);
        ClickSave(window);
        boxesWhenHandedOver = ShownBoxTexts();
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(boxesWhenHandedOver, std::vector<std::string>{"EXCEL INIZIALIZZAZIONE NON RIUSCITA!"});
    ASSERT_EQ(m_handOver->opened.size(), 1u);
    EXPECT_EQ(Text(Workbook(0), "A1"), "Test Report");
}

TEST_F(ReportTest, ThreeRecordsAndTheUserInformationMakeTheWorkbookOfTheTestReport)
{
    writeSettings(Settings(0));
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        download(dlg, window, ThreeRecords());
        ASSERT_FALSE(HasFatalFailure());
        TypeUserInformation(window);
        ClickSave(window);
        dlg.EndDialog(IDOK);
    });
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
    ASSERT_EQ(m_handOver->opened.size(), 1u);
    const QJsonObject sheet = Workbook(0);

    QStringList merges;
    for (const QJsonValue &m : sheet["merges"].toArray())
        merges << m.toString();
    EXPECT_EQ(merges, (QStringList{"A1:G1", "A2:B2", "A3:B3", "A4:B4"}));
    // openpyxl reports Excel's stored width, which adds the cell padding.
    const QJsonObject widths = sheet["widths"].toObject();
    const std::pair<const char *, double> expectedWidths[] = {{"A", 13}, {"B", 13}, {"C", 13},
                                                              {"D", 18}, {"E", 13}, {"F", 18}};
    for (const auto &[column, width] : expectedWidths)
        EXPECT_NEAR(widths[column].toDouble(), width + 0.71, 0.01) << column;
    EXPECT_FALSE(widths.contains("G"));

    // Title, labels and the typed user information.
    const struct {
        const char *cell, *text, *alignment;
    } top[] = {{"A1", "VXL Power Meter Test Report", "center/center"},
               {"A2", "Company:", "right/center"},
               {"A3", "Model:", "right/center"},
               {"A4", "Serial No:", "right/center"},
               {"D2", "Operator:", "right/center"},
               {"D3", "Notes:", "right/center"},
               {"C2", "ACME Fibre", "left/center"},
               {"C3", "VXL-100", "left/center"},
               {"C4", "SN 42", "left/center"},
               {"E2", "张工", "left/center"},
               {"E3", "prova di linea", "left/center"}};
    for (const auto &t : top) {
        EXPECT_EQ(Text(sheet, t.cell), t.text) << t.cell;
        EXPECT_EQ(Alignment(sheet, t.cell), t.alignment) << t.cell;
    }
    const QJsonObject titleFont = Cell(sheet, "A1")["font"].toObject();
    EXPECT_EQ(titleFont["size"].toDouble(), 16);
    EXPECT_TRUE(titleFont["bold"].toBool());
    // Wrapping covers what the title and labels used, merged cells included.
    for (const char *wrapped : {"A1", "A4", "C3", "D2", "E4", "G4"})
        EXPECT_TRUE(Cell(sheet, wrapped)["alignment"].toObject()["wrap"].toBool()) << wrapped;
    for (const char *unwrapped : {"A6", "A7", "H1"})
        EXPECT_FALSE(Cell(sheet, unwrapped)["alignment"].toObject()["wrap"].toBool()) << unwrapped;

    // Headings: red, bold, centred, inside one thin black frame.
    const char *headings[] = {"A6", "B6", "C6", "D6", "E6", "F6", "G6"};
    const char *headingTexts[] = {"Number",    "Wave Length", "Power", "Relative Power",
                                  "Reference", "Date/Time",   "Notes"};
    for (int c = 0; c < 7; ++c) {
        const QJsonObject cell = Cell(sheet, headings[c]);
        EXPECT_EQ(Text(sheet, headings[c]), headingTexts[c]);
        EXPECT_EQ(cell["font"].toObject()["color"].toString(), "FFFF0000") << headings[c];
        EXPECT_TRUE(cell["font"].toObject()["bold"].toBool()) << headings[c];
        EXPECT_EQ(Alignment(sheet, headings[c]), "center/center") << headings[c];
        const QJsonObject border = cell["border"].toObject();
        for (const char *edge : {"top", "bottom"}) {
            EXPECT_EQ(border[edge].toObject()["style"].toString(), "thin") << headings[c] << edge;
            EXPECT_EQ(border[edge].toObject()["color"].toString(), "FF000000") << headings[c] << edge;
        }
        EXPECT_EQ(border["left"].toObject()["style"].toString(), c == 0 ? "thin" : "") << headings[c];
        EXPECT_EQ(border["right"].toObject()["style"].toString(), c == 6 ? "thin" : "") << headings[c];
    }

    // Data rows: A the position in the list, then wavelength, power,
    // relative power, reference, date and notes of each record.
    const struct {
        const char *row;
        std::array<const char *, 6> cells; // B to G
    } rows[] = {
        {"7", {"1310", "-10.25dBm", "-7.25dB", "-3.00dBm", "2026-12-01  10:20  ", ""}},
        {"8", {"1550", "-12.50dBm", "", "", "2026-12-01  10:21  ", ""}},
        {"9", {"850", "-1.00dBm", "", "", "2026-12-01  10:22  ", ""}},
    };
    for (int i = 0; i < 3; ++i) {
        const std::string number = std::string("A") + rows[i].row;
        EXPECT_EQ(Cell(sheet, number.c_str())["type"].toString(), "n");
        EXPECT_EQ(Cell(sheet, number.c_str())["value"].toDouble(), i + 1);
        for (size_t c = 0; c < 6; ++c) {
            const std::string address = std::string(1, "BCDEFG"[c]) + rows[i].row;
            EXPECT_EQ(Text(sheet, address.c_str()), rows[i].cells[c]) << address;
        }
    }
    EXPECT_TRUE(Empty(sheet, "A10"));
    // Columns A to E are centred down to row 1010; F and G are not.
    for (const char *centred : {"A7", "E9", "C500", "E1010"})
        EXPECT_EQ(Alignment(sheet, centred), "center/center") << centred;
    for (const char *plain : {"F7", "G7", "A1011"})
        EXPECT_EQ(Alignment(sheet, plain), "/") << plain;
}

TEST_F(ReportTest, EachClickMakesItsOwnWorkbookInTheLanguageOfTheMoment)
{
    const struct {
        int position; // in the language list
        const char *a1, *a4, *d2, *b6, *d6, *g6;
    } cases[] = {
        {0, "测试报告", "仪表序列号:", "测试操作人:", "波长", "相对功率值", "备注"},
        {2, "Test Report", "Seriale:", "Operatore:", "LUNGHEZZA D'ONDA", "Relative POTENZA", "NOTE"},
    };
    writeSettings(Settings(0));
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        for (const auto &c : cases) {
            // A new language empties the list: the records come again.
            PickLanguage(dlg, window, c.position);
            download(dlg, window, ThreeRecords());
            ASSERT_FALSE(HasFatalFailure()) << c.position;
            ClickSave(window);
        }
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(m_handOver->starts, 2);
    ASSERT_EQ(m_handOver->opened.size(), 2u);
    EXPECT_NE(m_handOver->opened[0], m_handOver->opened[1]);
    for (size_t n = 0; n < 2; ++n) {
        const QJsonObject sheet = Workbook(n);
        EXPECT_EQ(Text(sheet, "A1"), cases[n].a1);
        EXPECT_EQ(Text(sheet, "A4"), cases[n].a4);
        EXPECT_EQ(Text(sheet, "D2"), cases[n].d2);
        EXPECT_EQ(Text(sheet, "B6"), cases[n].b6);
        EXPECT_EQ(Text(sheet, "D6"), cases[n].d6);
        EXPECT_EQ(Text(sheet, "G6"), cases[n].g6);
        EXPECT_EQ(Text(sheet, "C7"), "-10.25dBm");
        EXPECT_EQ(Cell(sheet, "A9")["value"].toDouble(), 3);
    }
}

TEST_F(ReportTest, CellsEditedInTheListReachTheReport)
{
    writeSettings(Settings(0));
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        download(dlg, window, ThreeRecords());
        ASSERT_FALSE(HasFatalFailure());
        cellsteps::EditCell(dlg.m_list, 0, 2, "1490nm");
        cellsteps::EditCell(dlg.m_list, 0, 6, "fibra già pulita");
        cellsteps::EditCell(dlg.m_list, 1, 6, "connettore sporco");
        // The last edit is still open when the button is clicked: it is
        // stored before the report reads the list.
        cellsteps::StartEditing(dlg.m_list, 2, 6, "备注");
        ASSERT_FALSE(HasFatalFailure());
        QWidget *save = guitest::Control(window, IDC_BTN_SAVE);
        cellsteps::ClickAt(save, save->rect().center());
        EXPECT_EQ(dlg.m_list.GetEditControl(), nullptr);
        dlg.EndDialog(IDOK);
    });
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
    const QJsonObject sheet = Workbook(0);
    EXPECT_EQ(Text(sheet, "B7"), "1490nm");
    EXPECT_EQ(Text(sheet, "G7"), "fibra già pulita");
    EXPECT_EQ(Text(sheet, "G8"), "connettore sporco");
    EXPECT_EQ(Text(sheet, "G9"), "备注");
    EXPECT_EQ(Text(sheet, "B8"), "1550");
}

TEST_F(ReportTest, EmptyEditsGiveEmptyCellsAndRecordsWithGapsKeepTheirNumbers)
{
    writeSettings(Settings(0));
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        // Record numbers with gaps: the meter's last record is number 5,
        // but only three records come.
        std::vector<testsupport::MeterRecord> records = ThreeRecords();
        records[2].number = 5;
        download(dlg, window, records);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(dlg.m_recordCount, 5);
        ClickSave(window);
        dlg.EndDialog(IDOK);
    });
    const QJsonObject sheet = Workbook(0);
    for (const char *empty : {"C2", "C3", "C4", "E2", "E3"})
        EXPECT_TRUE(Empty(sheet, empty)) << empty;
    // One row per listed record, numbered as the list shows it, beside its
    // own readings.
    const struct {
        const char *row;
        double number;
        const char *wave, *power, *date;
    } rows[] = {{"7", 1, "1310", "-10.25dBm", "2026-12-01  10:20  "},
                {"8", 2, "1550", "-12.50dBm", "2026-12-01  10:21  "},
                {"9", 5, "850", "-1.00dBm", "2026-12-01  10:22  "}};
    for (const auto &r : rows) {
        const std::string a = std::string("A") + r.row;
        EXPECT_EQ(Cell(sheet, a.c_str())["type"].toString(), "n") << a;
        EXPECT_EQ(Cell(sheet, a.c_str())["value"].toDouble(), r.number) << a;
        EXPECT_EQ(Text(sheet, (std::string("B") + r.row).c_str()), r.wave) << r.row;
        EXPECT_EQ(Text(sheet, (std::string("C") + r.row).c_str()), r.power) << r.row;
        EXPECT_EQ(Text(sheet, (std::string("F") + r.row).c_str()), r.date) << r.row;
    }
    for (const char *empty : {"A10", "B10", "F10", "A11"})
        EXPECT_TRUE(Empty(sheet, empty)) << empty;
}

TEST_F(ReportTest, RecordsWithGapsDownloadedTwiceAreListedAndReportedOnce)
{
    writeSettings(Settings(0));
    const std::vector<testsupport::MeterRecord> records = reportscenario::GappedRecords();
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        reportscenario::DownloadTwiceBeforeTheAnswer(dlg, window, m_meter, m_model, records);
        ASSERT_FALSE(HasFatalFailure());
        reportscenario::ExpectEachRecordListedOnce(dlg, records);
        ClickSave(window);
        dlg.EndDialog(IDOK);
    });
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
    ASSERT_EQ(m_handOver->opened.size(), 1u);
    reportscenario::ExpectEachRecordReportedOnce(m_handOver->opened[0], records);
}

TEST_F(ReportTest, ATypedNumberStaysANumberOnlyWhereANumberCellShowsItAsTyped)
{
    // What the user types over a row's number, and what its number cell
    // holds: the number, or (none) the text as typed.
    struct Typed {
        const char *text;
        std::optional<double> number;
    };
    const std::vector<std::vector<Typed>> batches = {
        {{"12", 12},
         {"0", 0},
         {"-3", -3},
         {"2147483647", 2147483647.0},
         {"-2147483648", -2147483648.0},
         {"2147483648", std::nullopt},
         {"99999999999", std::nullopt}},
        {{"A-12", std::nullopt},
         {"3.7", std::nullopt},
         {"+5", std::nullopt},
         {" 7", std::nullopt},
         {"007", std::nullopt},
         {"-0", std::nullopt},
         {"", std::nullopt}},
    };
    const std::vector<testsupport::MeterRecord> records = testsupport::MeterModel::SampleRecords(7);
    writeSettings(Settings(0));
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        download(dlg, window, records);
        ASSERT_FALSE(HasFatalFailure());
        // One workbook for each batch typed.
        for (const std::vector<Typed> &batch : batches) {
            for (size_t k = 0; k < batch.size(); ++k)
                cellsteps::EditCell(dlg.m_list, static_cast<int>(k), 0, batch[k].text);
            ASSERT_FALSE(HasFatalFailure());
            ClickSave(window);
        }
        dlg.EndDialog(IDOK);
    });
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
    for (size_t n = 0; n < batches.size(); ++n) {
        const QJsonObject sheet = Workbook(n);
        for (size_t k = 0; k < batches[n].size(); ++k) {
            const Typed &typed = batches[n][k];
            const std::string a = "A" + std::to_string(k + 7);
            const QJsonObject cell = Cell(sheet, a.c_str());
            if (typed.number) {
                EXPECT_EQ(cell["type"].toString(), "n") << typed.text;
                EXPECT_EQ(cell["value"].toDouble(), *typed.number) << typed.text;
            } else if (*typed.text == '\0') {
                EXPECT_TRUE(Empty(sheet, a.c_str())) << cell["value"].toVariant().toString().toStdString();
            } else {
                EXPECT_EQ(cell["type"].toString(), "s") << typed.text;
                EXPECT_EQ(Text(sheet, a.c_str()), typed.text);
            }
            // The rest of the row is the record's, as before.
            EXPECT_EQ(Text(sheet, ("C" + std::to_string(k + 7)).c_str()), FormatPowerCell(records[k].power));
        }
    }
}

TEST_F(ReportTest, ALanguageCodeOutsideTheThreeWritesNoTextsButEverythingElse)
{
    writeSettings("[Section]\nLanguage=7\n");
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        ASSERT_EQ(dlg.m_language, 7);
        FillList(dlg, kThreeRows, 3);
        TypeUserInformation(window);
        ClickSave(window);
        dlg.EndDialog(IDOK);
    });
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
    const QJsonObject sheet = Workbook(0);
    for (const char *empty : {"A1", "A2", "A3", "A4", "D2", "D3", "A6", "B6", "G6"})
        EXPECT_TRUE(Empty(sheet, empty)) << empty;
    EXPECT_EQ(Text(sheet, "C2"), "ACME Fibre");
    EXPECT_EQ(Text(sheet, "C7"), "-10.25dBm");
    EXPECT_EQ(Cell(sheet, "A9")["value"].toDouble(), 3);
    EXPECT_EQ(Cell(sheet, "A6")["font"].toObject()["color"].toString(), "FFFF0000");
    EXPECT_EQ(Cell(sheet, "G6")["border"].toObject()["right"].toObject()["style"].toString(), "thin");
    EXPECT_EQ(Cell(sheet, "A1")["font"].toObject()["size"].toDouble(), 16);
}

TEST_F(ReportTest, AnAutomationCallFailingHalfWayStopsTheReportWithTheFrameworksBox)
{
    std::vector<win32::MessageBoxRequest> boxes;
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        FillList(dlg, kThreeRows, 3);
        Type(window, IDC_EDIT_NOTES, "prova");
        // Somewhere in the formats of the heading row.
        excel::FailMemberCallForTesting(40);
        ClickSave(window);
        boxes = win32::ShownMessageBoxes();
        EXPECT_EQ(dlg.m_recordCount, 3);
        EXPECT_EQ(dlg.m_list.GetItemCount(), 3);
        EXPECT_TRUE(m_handOver->opened.empty());
        // The next click starts afresh and succeeds.
        ClickSave(window);
        dlg.EndDialog(IDOK);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].type & MB_ICONEXCLAMATION, 0u);
    EXPECT_FALSE(boxes[0].text.empty());
    EXPECT_EQ(m_handOver->starts, 2);
    ASSERT_EQ(m_handOver->opened.size(), 1u);
    EXPECT_EQ(Text(Workbook(0), "E3"), "prova");
}

// What a user types comes back as typed, and every row shows its texts
// whole: the title row, and the rows of long or Chinese user information,
// get the height their wrapped lines need; the rest keep the default.
TEST_F(ReportTest, LongAndChineseUserInformationShowsWholeAndAsTyped)
{
    const reportscenario::TypedText typed[] = {
        {IDC_EDIT_COMPANY, "光纤测试有限公司"},
        {IDC_EDIT_MODEL, "Fibre Optic Test Laboratories of Northern Italy"},
        {IDC_EDIT_SERIAL, "SN 42"},
        {IDC_EDIT_OPERATOR, "张工"},
        {IDC_EDIT_NOTES, "_x0041_ stays _x0041_"},
    };
    writeSettings(Settings(1));
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        download(dlg, window, ThreeRecords());
        ASSERT_FALSE(HasFatalFailure());
        for (const auto &t : typed)
            Type(window, t.editId, t.text);
        ClickSave(window);
        dlg.EndDialog(IDOK);
    });
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
    const QJsonObject sheet = Workbook(0);
    for (const char *cell : {"C2", "C3", "C4", "E2", "E3"}) {
        const int i = cell[0] == 'C' ? cell[1] - '2' : cell[1] - '2' + 3;
        EXPECT_EQ(Text(sheet, cell), typed[i].text) << cell;
    }
    const QJsonObject heights = sheet["heights"].toObject();
    // The 16-point title; the company on two lines; the model on several;
    // the Chinese label of the serial number in its taller line.
    EXPECT_GT(heights["1"].toDouble(), 21) << "title";
    EXPECT_GE(heights["2"].toDouble(), 30) << "company";
    EXPECT_GE(heights["3"].toDouble(), 60) << "model";
    EXPECT_GT(heights["4"].toDouble(), 15) << "serial number";
    for (const char *row : {"5", "6", "7", "9"})
        EXPECT_FALSE(heights.contains(row)) << row;
}

// A stand-in for one of xdg-utils' programs, `name` in the folder `bin`.
void WriteScript(const QTemporaryDir &bin, const char *name, const std::string &body)
{
    QFile out(bin.filePath(name));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray("#!/bin/sh\n") + body.c_str() + "\n");
    out.close();
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A spreadsheet program that the desktop names but that fails to start:
// xdg-open ends with an error after the click has returned. The user is
// told, and the report's file does not stay behind.
TEST_F(ReportTest, AProgramThatFailsToStartIsToldAndLeavesNoFile)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    WriteScript(bin, "xdg-mime", "echo calc.desktop");
    WriteScript(bin, "xdg-open", "exit 4");
    excel::SetHandOverForTesting(std::make_shared<excel::DesktopHandOver>(bin.path().toStdString()));
    const std::string reports = (m_dir / "reports").string();
    writeSettings(Settings(0));
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        FillList(dlg, kThreeRows, 3);
        ClickSave(window);
        ASSERT_TRUE(guitest::WaitFor([] { return !win32::ShownMessageBoxes().empty(); }, 60000));
        dlg.EndDialog(IDOK);
    });
    const std::vector<win32::MessageBoxRequest> boxes = win32::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string told =
        "The spreadsheet program could not be started to open the report " + reports + "/VXL Power Meter Test Report ";
    EXPECT_EQ(boxes[0].text.substr(0, told.size()), told);
    EXPECT_EQ(boxes[0].text.substr(boxes[0].text.size() - 6), ".xlsx.");
    EXPECT_NE(boxes[0].type & MB_ICONEXCLAMATION, 0u);
    EXPECT_TRUE(std::filesystem::is_empty(reports));
}

// A desktop whose look-up of the spreadsheet program does not answer until
// the test lets it (or a watchdog does, after a limit that only a click
// hung on the look-up reaches): the click does not wait for it, and the
// report goes to xdg-open, which finds the program itself.
TEST_F(ReportTest, AClickDoesNotWaitForADesktopThatHasNotAnsweredYet)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const std::string folder = bin.path().toStdString();
    const std::string release = folder + "/release";
    WriteScript(bin, "xdg-mime", StalledXdgMimeScript(folder));
    WriteScript(bin, "xdg-open",
                "printf '%s' \"$1\" > '" + folder + "/opened.new' && /bin/mv '" + folder + "/opened.new' '" + folder +
                    "/opened'");
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        done.wait_for(lock, std::chrono::seconds(60), [&] { return finished; });
        std::ofstream(release) << "\n";
    });
    excel::SetHandOverForTesting(std::make_shared<excel::DesktopHandOver>(folder));
    bool releasedAtTheClick = true;
    writeSettings(Settings(0));
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        ASSERT_TRUE(guitest::WaitFor([&] { return QFile::exists(bin.filePath("looking")); }, 60000));
        FillList(dlg, kThreeRows, 3);
        ClickSave(window);
        releasedAtTheClick = QFile::exists(bin.filePath("release"));
        ASSERT_TRUE(guitest::WaitFor([&] { return QFile::exists(bin.filePath("opened")); }, 60000));
        dlg.EndDialog(IDOK);
    });
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_all();
    watchdog.join();
    EXPECT_FALSE(releasedAtTheClick) << "the click waited for the look-up";
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
    QFile opened(bin.filePath("opened"));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(Text(ReadBackSheet(opened.readAll().toStdString()), "A1"), "VXL Power Meter Test Report");
}

// The desktop's own hand-over, as the program has it when no test installs
// one, with xdg-utils found on the PATH of the program's start.
class ProgramStartTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        const char *path = std::getenv("PATH");
        m_path = path ? path : "";
        excel::SetReportFolderForTesting((m_dir / "reports").string());
    }
    void TearDown() override
    {
        ::setenv("PATH", m_path.c_str(), 1);
        excel::SetReportFolderForTesting("");
        ProgramTest::TearDown();
    }

    // A desktop whose xdg-mime notes in "xdg-mime.ran" that it ran and names
    // a spreadsheet program, and whose xdg-open notes in "xdg-open.ran" the
    // file it was given.
    static void WriteDesktop(const QTemporaryDir &bin)
    {
        const std::string folder = bin.path().toStdString();
        WriteScript(bin, "xdg-mime", "echo ran >> '" + folder + "/xdg-mime.ran' && echo calc.desktop");
        WriteScript(bin, "xdg-open",
                    "printf '%s' \"$1\" > '" + folder + "/xdg-open.new' && /bin/mv '" + folder + "/xdg-open.new' '" +
                        folder + "/xdg-open.ran'");
    }

    std::string m_path;
};

// Finding out whether the desktop has a spreadsheet program takes up to a
// second; the program starts it as it starts, before anything is clicked, so
// that the first click finds the answer in. A start with a test's hand-over
// installed asks the desktop nothing: the desktop on the PATH of the second
// start, the first without one, is the one asked and handed the report.
TEST_F(ProgramStartTest, TheStartLooksForTheSpreadsheetProgramUnlessATestHandOverIsInstalled)
{
    QTemporaryDir testStart, programStart;
    ASSERT_TRUE(testStart.isValid() && programStart.isValid());
    WriteDesktop(testStart);
    WriteDesktop(programStart);
    writeSettings(Settings(0));

    ::setenv("PATH", testStart.path().toUtf8().constData(), 1);
    runProgram([](CDRQDlg &dlg, QWidget *) { dlg.EndDialog(IDOK); });

    excel::SetHandOverForTesting(nullptr);
    ::setenv("PATH", programStart.path().toUtf8().constData(), 1);
    std::string opened;
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        ASSERT_TRUE(guitest::WaitFor([&] { return QFile::exists(programStart.filePath("xdg-mime.ran")); }, 60000))
            << "not asked before the click";
        FillList(dlg, kThreeRows, 3);
        ClickSave(window);
        ASSERT_TRUE(guitest::WaitFor([&] { return QFile::exists(programStart.filePath("xdg-open.ran")); }, 60000));
        QFile ran(programStart.filePath("xdg-open.ran"));
        ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
        opened = ran.readAll().toStdString();
        dlg.EndDialog(IDOK);
    });
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
    EXPECT_FALSE(QFile::exists(testStart.filePath("xdg-mime.ran")));
    EXPECT_EQ(std::filesystem::path(opened).parent_path(), m_dir / "reports");
    EXPECT_EQ(Text(ReadBackSheet(opened), "A1"), "VXL Power Meter Test Report");
}

TEST_F(ReportTest, AReportThatCannotBeWrittenIsToldWithItsFolder)
{
    const std::string reports = (m_dir / "reports").string();
    std::ofstream(reports) << "a file where the folder should be";
    std::vector<std::string> boxes;
    writeSettings(Settings(0));
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        FillList(dlg, kThreeRows, 3);
        ClickSave(window);
        boxes = ShownBoxTexts();
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(boxes, std::vector<std::string>{"The report could not be written to the folder " + reports +
                                              ": Not a directory."});
    EXPECT_TRUE(m_handOver->opened.empty());
}

// Both editions go through this scenario; a test of its own compares the two
// read-backs it leaves in the build folder.
TEST_F(ReportTest, WorkbookForTheEditionComparison)
{
    std::filesystem::remove(REPORT_COMPARISON_JSON);
    writeSettings(Settings(0));
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        reportscenario::RunComparisonScenario(dlg, window, m_model);
        dlg.EndDialog(IDOK);
    });
    reportscenario::WriteReadBack(m_handOver->opened, REPORT_COMPARISON_JSON);
}

} // namespace
