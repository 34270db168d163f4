// What a person does before a report, in either edition: records downloaded
// from the fake meter through the port list and the download button, the
// user information typed in; and the one scenario both editions' report
// tests go through, whose workbooks must be the same cell for cell.
#pragma once

#include "cellsteps.h"
#include "console/meterdlg.h"
#include "console/protocol.h"
#include "devicemapfolder.h"
#include "excel/dispatchobject.h"
#include "excel/reportfolder.h"
#include "excelfixture.h"
#include "fakemeter.h"
#include "guitest.h"
#include "meter_model.h"
#include "ole/com.h"
#include "portsteps.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>

#include <filesystem>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

namespace reportscenario {

// The wavelength list of the full edition's settings file that names the
// wavelengths of the reference edition's fixed table, so that both list the
// same records alike.
inline const char *const kReferenceWaves = "wave1=850\nwave2=980\nwave3=1300\nwave4=1310\n"
                                           "wave5=1490\nwave6=1550\nwave7=1625\nwave8=1650\n";

inline testsupport::MeterRecord Record(int number, BYTE waveIndex, float power, BYTE minute, BYTE referenceFlag = 0,
                                       float reference = 0.0f)
{
    testsupport::MeterRecord r;
    r.number = number;
    r.waveIndex = waveIndex;
    r.power = power;
    r.year = 26;
    r.month = 12;
    r.day = 1;
    r.hour = 10;
    r.minute = minute;
    r.referenceFlag = referenceFlag;
    r.reference = reference;
    return r;
}

// Three records, the first measured against a reference.
inline std::vector<testsupport::MeterRecord> ThreeRecords()
{
    return {Record(1, 3, -10.25f, 20, 1, -3.0f), Record(2, 5, -12.5f, 21), Record(3, 0, -1.0f, 22)};
}

struct TypedText {
    int editId;
    const char *text;
};

inline const TypedText kUserInformation[] = {{IDC_EDIT_COMPANY, "ACME Fibre"},
                                             {IDC_EDIT_MODEL, "VXL-100"},
                                             {IDC_EDIT_SERIAL, "SN 42"},
                                             {IDC_EDIT_OPERATOR, "张工"},
                                             {IDC_EDIT_NOTES, "prova di linea"}};

inline void Type(QWidget *window, int id, const char *text)
{
    QWidget *edit = guitest::Control(window, id);
    edit->setFocus();
    cellsteps::TypeText(edit, text);
}

inline void TypeUserInformation(QWidget *window)
{
    for (const TypedText &typed : kUserInformation)
        Type(window, typed.editId, typed.text);
}

// The meter holds `records`; the port `port` is picked in the list and
// opened by its button unless it is open already; Download is clicked and
// the download's box answered. In a language without texts no box comes,
// and the last record's number tells that the records are in. The boxes
// shown so far are cleared, so that a test sees only the report's.
inline void Download(CMeterDlg &dlg, QWidget *window, testsupport::MeterModel &model,
                     const std::vector<testsupport::MeterRecord> &records, const std::string &port = "COM3")
{
    {
        std::lock_guard lock(model.mutex);
        model.records = records;
    }
    if (dlg.m_port.m_hPort.load() == nullptr) {
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, port));
    }
    win32::ClearShownMessageBoxes();
    // The last frame taken in, the download's acknowledgement, is the one
    // that ends the download (whether it shows a box or not): bytes of it
    // still under way would otherwise show their box in the next step.
    dlg.m_rxBuf[2] = 0;
    portsteps::Click(window, IDC_BTN_DOWNLOAD);
    const int last = records.empty() ? 0 : records.back().number;
    const bool boxed = dlg.m_language >= 0 && dlg.m_language <= 2;
    ASSERT_TRUE(guitest::WaitFor([&] {
        const bool acknowledged = dlg.m_inFrame == 0 && dlg.m_rxBuf[1] == REPLY_TAG && dlg.m_rxBuf[2] == CMD_DOWNLOAD;
        return dlg.m_recordCount == last && acknowledged && (!boxed || !win32::ShownMessageBoxes().empty());
    })) << "records in: "
        << dlg.m_recordCount;
    ASSERT_EQ(dlg.m_list.GetItemCount(), static_cast<int>(records.size()));
    win32::ClearShownMessageBoxes();
    // The download box gives the activation back to the dialog as it goes.
    if (boxed) {
        ASSERT_TRUE(guitest::WaitFor([&] { return window->isActiveWindow(); }));
    }
}

// Records whose numbers have gaps, each with its own reading.
inline std::vector<testsupport::MeterRecord> GappedRecords()
{
    std::vector<testsupport::MeterRecord> records;
    for (int number : {1, 2, 3, 5, 6, 7, 9, 10})
        records.push_back(Record(number, static_cast<BYTE>(number % 8), -1.0f - static_cast<float>(number),
                                 static_cast<BYTE>(number)));
    return records;
}

// The meter holds `records`; DOWNLOAD DATA is clicked twice before the meter
// answers, and it answers both requests (the first once the second has
// come), so that every record comes twice. Both download boxes are answered.
inline void DownloadTwiceBeforeTheAnswer(CMeterDlg &dlg, QWidget *window, testsupport::FakeMeter &meter,
                                         testsupport::MeterModel &model,
                                         const std::vector<testsupport::MeterRecord> &records)
{
    {
        std::lock_guard lock(model.mutex);
        model.records = records;
    }
    // The handler's copies share what it holds back.
    auto held = std::make_shared<std::optional<testsupport::Bytes>>();
    meter.SetRequestHandler([&model, held](testsupport::FakeMeter &self, const testsupport::RequestFrame &frame) {
        testsupport::Bytes answer;
        {
            std::lock_guard lock(model.mutex);
            answer = model.Answer(testsupport::Bytes(frame.begin(), frame.end()));
        }
        if (frame[2] == CMD_DOWNLOAD) {
            if (!*held) {
                *held = std::move(answer);
                return;
            }
            self.Send(std::move(**held));
            held->reset();
        }
        if (!answer.empty())
            self.Send(std::move(answer));
    });
    if (dlg.m_port.m_hPort.load() == nullptr) {
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
    }
    win32::ClearShownMessageBoxes();
    // The first request reaches the meter before the second is queued: a
    // frame queued while another waits to be written replaces it.
    const size_t before = meter.Requests().size();
    portsteps::Click(window, IDC_BTN_DOWNLOAD);
    ASSERT_TRUE(guitest::WaitFor([&] { return meter.Requests().size() == before + 1; }));
    portsteps::Click(window, IDC_BTN_DOWNLOAD);
    ASSERT_TRUE(guitest::WaitFor([&] { return win32::ShownMessageBoxes().size() == 2 && dlg.m_inFrame == 0; }));
    win32::ClearShownMessageBoxes();
    ASSERT_TRUE(guitest::WaitFor([&] { return window->isActiveWindow(); }));
}

// The record list after DownloadTwiceBeforeTheAnswer: each record once, in
// the meter's order, with its own reading.
inline void ExpectEachRecordListedOnce(CMeterDlg &dlg, const std::vector<testsupport::MeterRecord> &records)
{
    std::vector<std::string> shown;
    for (int k = 0; k < dlg.m_list.GetItemCount(); ++k)
        shown.emplace_back(static_cast<const char *>(dlg.m_list.GetItemText(k, 0)) + std::string(" ") +
                           static_cast<const char *>(dlg.m_list.GetItemText(k, 4)));
    std::vector<std::string> expected;
    for (const testsupport::MeterRecord &r : records)
        expected.push_back(std::to_string(r.number) + " " + FormatPowerCell(r.power));
    EXPECT_EQ(shown, expected);
}

// Its workbook: one data row per record, numbered as the list shows it,
// beside the record's reading and time, and nothing below.
inline void ExpectEachRecordReportedOnce(const std::string &workbook,
                                         const std::vector<testsupport::MeterRecord> &records)
{
    const QJsonObject cells = ReadBackSheet(workbook)["cells"].toObject();
    auto cell = [&](char column, size_t row) {
        return cells[QString(QChar(column)) + QString::number(row)].toObject();
    };
    for (size_t k = 0; k < records.size(); ++k) {
        const testsupport::MeterRecord &r = records[k];
        const size_t row = k + 7;
        EXPECT_EQ(cell('A', row)["type"].toString(), "n") << row;
        EXPECT_EQ(cell('A', row)["value"].toDouble(), r.number) << row;
        EXPECT_EQ(cell('C', row)["value"].toString().toStdString(), FormatPowerCell(r.power)) << row;
        EXPECT_EQ(cell('F', row)["value"].toString().toStdString(),
                  "2026-12-01  10:" + std::string(r.minute < 10 ? "0" : "") + std::to_string(r.minute) + "  ")
            << row;
    }
    const QJsonValue below = cell('A', records.size() + 7)["value"];
    EXPECT_TRUE(below.isNull() || below.isUndefined()) << below.toVariant().toString().toStdString();
}

// The fixture of the report tests of either edition, on top of its
// program-start fixture `Program`: the fake meter on COM3 with the machine's
// ports hidden, the workbooks written into the test's folder and handed over
// to `HandOver`, and every box answered, so that an unexpected one fails a
// check rather than waiting for a person.
template <class Program, class HandOver = RecordingHandOver>
class ReportFixture : public Program {
protected:
    void SetUp() override
    {
        Program::SetUp();
        excel::SetReportFolderForTesting((this->m_dir / "reports").string());
        excel::SetHandOverForTesting(m_handOver);
        portsteps::HideMachinePorts(m_devices);
        m_devices.Link(3, m_meter.DevicePath());
        testsupport::AnswerWith(m_meter, m_model);
        guitest::AnswerBoxes(IDOK);
    }
    void TearDown() override
    {
        excel::FailMemberCallForTesting(0);
        OleSetCoInitializeResultForTesting(S_OK);
        excel::SetHandOverForTesting(nullptr);
        excel::SetReportFolderForTesting("");
        Program::TearDown();
    }

    std::shared_ptr<HandOver> m_handOver = std::make_shared<HandOver>();
    testsupport::DeviceMapFolder m_devices;
    testsupport::FakeMeter m_meter;
    testsupport::MeterModel m_model;
};

// The scenario both editions' workbooks are compared in: English, the
// three records downloaded, the user information typed, the button clicked.
inline void RunComparisonScenario(CMeterDlg &dlg, QWidget *window, testsupport::MeterModel &model)
{
    ASSERT_EQ(dlg.m_language, 0);
    Download(dlg, window, model, ThreeRecords());
    if (::testing::Test::HasFatalFailure())
        return;
    TypeUserInformation(window);
    portsteps::Click(window, IDC_BTN_SAVE);
}

// Writes the read-back of the scenario's one workbook, handed over without
// a box, where the comparison test looks for it.
inline void WriteReadBack(const std::vector<std::string> &handedOver, const std::filesystem::path &json)
{
    EXPECT_TRUE(win32::ShownMessageBoxes().empty());
    ASSERT_EQ(handedOver.size(), 1u);
    const QJsonObject sheet = ReadBackSheet(handedOver[0]);
    ASSERT_FALSE(sheet["cells"].toObject().isEmpty());
    std::filesystem::create_directories(json.parent_path());
    QFile file(QString::fromStdString(json.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(sheet).toJson());
}

} // namespace reportscenario
