// The reference edition's report: the shared workbook with its own English
// messages, after records downloaded from the fake meter.
#include "drqprogramtest.h"

#include "excelfixture.h"
#include "meter_model.h"
#include "ole/com.h"
#include "portsteps.h"
#include "reportscenario.h"
#include "resources/resource.h"

#include <QJsonObject>
#include <QTest>

namespace {

// The report fixture supplies m_model, m_meter and m_handOver, which holds the workbooks handed
// over and whether a spreadsheet program is available.
class RefReportTest : public reportscenario::ReportFixture<DRQProgramTest> {
protected:
    // Downloads `count` records from the meter: port picked and opened,
    // Download clicked, its box answered.
    void download(CDRQDlg &dlg, QWidget *window, int count)
    {
        // Sends the model's first `count` sample records through the same scenario the report
        // tests share.
        reportscenario::Download(dlg, window, m_model, testsupport::MeterModel::SampleRecords(count));
    }
};

// Save with an empty list shows only No Data!, captioned DRQ, and hands no workbook over.
TEST_F(RefReportTest, WithoutRecordsSaysNoDataAndStartsNothing)
{
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        QTest::mouseClick(guitest::Control(window, IDC_BTN_SAVE), Qt::LeftButton);
        ASSERT_EQ(ShownBoxTexts(), std::vector<std::string>{"No Data!"});
        EXPECT_EQ(win32::ShownMessageBoxes()[0].caption, "DRQ");
        EXPECT_TRUE(m_handOver->opened.empty());
        dlg.EndDialog(IDOK);
    });
}

TEST_F(RefReportTest, WithoutASpreadsheetProgramSaysSoInTheCurrentLanguage)
{
    // With no spreadsheet program available, Save must report it instead of building a workbook.
    m_handOver->available = false;
    const std::pair<const char *, const char *> cases[] = {
        {"Item=0", "Excel installation is required for this operation!"},
        {"Item=2", "APPLICAZIONE EXCEL NON PUO ESSERE CREATO!"},
    };
    for (const auto &c : cases) {
        const char *settings = c.first;
        const char *text = c.second;
        writeItemSettings(m_workDir, std::string("[Section1]\n") + settings + "\n");
        runProgram([&](CDRQDlg &dlg, QWidget *window) {
            // Records are downloaded first so that Save gets past the no-data check to the
            // missing-program message.
            download(dlg, window, 2);
            // A failed assertion inside the download helper only leaves that helper; this stops
            // the case's body as well.
            ASSERT_FALSE(HasFatalFailure()) << settings;
            QTest::mouseClick(guitest::Control(window, IDC_BTN_SAVE), Qt::LeftButton);
            EXPECT_EQ(ShownBoxTexts(), std::vector<std::string>{text}) << settings;
            if (!win32::ShownMessageBoxes().empty()) {
                EXPECT_EQ(win32::ShownMessageBoxes()[0].caption, "DRQ") << settings;
            }
            // A failed save leaves both downloaded records listed.
            EXPECT_EQ(dlg.m_recordCount, 2) << settings;
            EXPECT_EQ(dlg.m_list.GetItemCount(), 2) << settings;
            dlg.EndDialog(IDOK);
        });
    }
    // No case, in either language, may have handed a workbook over.
    EXPECT_TRUE(m_handOver->opened.empty());
}

TEST_F(RefReportTest, AFailedComStartIsReportedAndTheWorkbookIsStillBuilt)
{
    // COM start-up is made to fail with E_INVALIDARG; the box appears, yet the workbook is still
    // built and opened once.
    OleSetCoInitializeResultForTesting(E_INVALIDARG);
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        download(dlg, window, 3);
        ASSERT_FALSE(HasFatalFailure());
        QTest::mouseClick(guitest::Control(window, IDC_BTN_SAVE), Qt::LeftButton);
        EXPECT_EQ(ShownBoxTexts(), std::vector<std::string>{"EXCEL installation Failed!"});
        dlg.EndDialog(IDOK);
    });
    ASSERT_EQ(m_handOver->opened.size(), 1u);
    // A1 holds the title and A6 the header, and the third record's row must be filled.
    const QJsonObject cells = ReadBackSheet(m_handOver->opened.front())["cells"].toObject();
    EXPECT_EQ(cells["A1"].toObject()["value"].toString(), "VXL Power Meter Test Report");
    EXPECT_EQ(cells["A6"].toObject()["value"].toString(), "Number");
    EXPECT_FALSE(cells["A9"].toObject()["value"].isNull()); // the third record's row
}

TEST_F(RefReportTest, RecordsWithGapsDownloadedTwiceAreListedAndReportedOnce)
{
    const std::vector<testsupport::MeterRecord> records = reportscenario::GappedRecords();
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        // Two downloads are made before the meter answers, so the records with gaps arrive twice;
        // each must be listed once and reported once, with no box shown.
        reportscenario::DownloadTwiceBeforeTheAnswer(dlg, window, m_meter, m_model, records);
        ASSERT_FALSE(HasFatalFailure());
        reportscenario::ExpectEachRecordListedOnce(dlg, records);
        QTest::mouseClick(guitest::Control(window, IDC_BTN_SAVE), Qt::LeftButton);
        dlg.EndDialog(IDOK);
    });
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
    ASSERT_EQ(m_handOver->opened.size(), 1u);
    reportscenario::ExpectEachRecordReportedOnce(m_handOver->opened[0], records);
}

// The full edition's report test goes through the same scenario; a test of
// its own compares the two read-backs left in the build folder.
TEST_F(RefReportTest, WorkbookForTheEditionComparison)
{
    // Removing the earlier file stops a stale read-back from being compared if this run fails.
    std::filesystem::remove(REPORT_COMPARISON_JSON);
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        reportscenario::RunComparisonScenario(dlg, window, m_model);
        dlg.EndDialog(IDOK);
    });
    // Leaves this edition's read-back for the test that compares both editions' workbooks.
    reportscenario::WriteReadBack(m_handOver->opened, REPORT_COMPARISON_JSON);
}

} // namespace
