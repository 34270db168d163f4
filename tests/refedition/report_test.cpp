// The reference edition's report: the shared workbook with its own English
// messages.
#include "drqprogramtest.h"

#include "devicemapfolder.h"
#include "excelfixture.h"
#include "excel/reportfolder.h"
#include "fakemeter.h"
#include "meter_model.h"
#include "meterlink.h"
#include "ole/com.h"
#include "resources/resource.h"

#include <QJsonObject>
#include <QTest>

namespace {

class RefReportTest : public DRQProgramTest {
protected:
    void SetUp() override
    {
        DRQProgramTest::SetUp();
        m_devices.Link(3, m_meter.DevicePath());
        excel::SetReportFolderForTesting((m_dir / "reports").string());
        excel::SetHandOverForTesting(m_handOver);
        guitest::AnswerBoxes(IDOK);
    }
    void TearDown() override
    {
        OleSetCoInitializeResultForTesting(S_OK);
        excel::SetHandOverForTesting(nullptr);
        excel::SetReportFolderForTesting("");
        DRQProgramTest::TearDown();
    }

    // Downloads `count` records from the meter over the real link.
    void download(CDRQDlg &dlg, int count)
    {
        win32::ClearShownMessageBoxes();
        OpenPortToMeter(dlg, m_meter, 3);
        for (const testsupport::MeterRecord &record : testsupport::MeterModel::SampleRecords(count))
            m_meter.Send(testsupport::EncodeStoredRecord(record));
        m_meter.Send(testsupport::EncodeAck(CMD_DOWNLOAD));
        ASSERT_TRUE(guitest::WaitFor([] { return !win32::ShownMessageBoxes().empty(); }));
        ASSERT_EQ(dlg.m_recordCount, count);
        win32::ClearShownMessageBoxes();
    }

    testsupport::DeviceMapFolder m_devices;
    testsupport::FakeMeter m_meter;
    std::shared_ptr<RecordingHandOver> m_handOver = std::make_shared<RecordingHandOver>();
};

TEST_F(RefReportTest, WithoutRecordsSaysNoDataAndStartsNothing)
{
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        QTest::mouseClick(guitest::Control(window, IDC_BTN_SAVE), Qt::LeftButton);
        ASSERT_EQ(boxTexts(), std::vector<std::string>{"No Data!"});
        EXPECT_EQ(win32::ShownMessageBoxes()[0].caption, "DRQ");
        EXPECT_TRUE(m_handOver->opened.empty());
        dlg.EndDialog(IDOK);
    });
}

TEST_F(RefReportTest, WithoutASpreadsheetProgramSaysSoInTheCurrentLanguage)
{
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
            download(dlg, 2);
            QTest::mouseClick(guitest::Control(window, IDC_BTN_SAVE), Qt::LeftButton);
            EXPECT_EQ(boxTexts(), std::vector<std::string>{text}) << settings;
            dlg.EndDialog(IDOK);
        });
    }
    EXPECT_TRUE(m_handOver->opened.empty());
}

TEST_F(RefReportTest, AFailedComStartIsReportedAndTheWorkbookIsStillBuilt)
{
    OleSetCoInitializeResultForTesting(E_INVALIDARG);
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        download(dlg, 3);
        QTest::mouseClick(guitest::Control(window, IDC_BTN_SAVE), Qt::LeftButton);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"EXCEL installation Failed!"});
        dlg.EndDialog(IDOK);
    });
    ASSERT_EQ(m_handOver->opened.size(), 1u);
    const QJsonObject cells = ReadBackSheet(m_handOver->opened.front())["cells"].toObject();
    EXPECT_EQ(cells["A1"].toObject()["value"].toString(), "VXL Power Meter Test Report");
    EXPECT_EQ(cells["A6"].toObject()["value"].toString(), "Number");
    EXPECT_FALSE(cells["A9"].toObject()["value"].isNull()); // the third record's row
}

} // namespace
