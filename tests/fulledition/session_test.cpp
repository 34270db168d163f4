// A whole session with the fake meter on the far end of a pseudo-terminal:
// connect, watch the live reading, download the stored records while the
// polls go on, then switch the language.
#include "dialogbytes.h"
#include "vxlprogramtest.h"

#include "devicemapfolder.h"
#include "fakemeter.h"
#include "meter_model.h"
#include "mfc/listmodel.h"
#include "portsteps.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

using dialogbytes::LiveLines;
using dialogbytes::Row;
using testsupport::Bytes;
using testsupport::MeterRecord;

class SessionTest : public ProgramTest {};

const int kWaves[4] = {850, 1300, 1310, 1550};

// The row the list should show for a record, written out from the record's
// fields.
std::vector<std::string> expectedRow(const MeterRecord &r)
{
    char buffer[64];
    std::vector<std::string> row;
    row.push_back(std::to_string(r.number));
    std::snprintf(buffer, sizeof buffer, "20%02d-%02d-%02d  %02d:%02d  ", r.year, r.month, r.day, r.hour, r.minute);
    row.emplace_back(buffer);
    row.push_back(std::to_string(kWaves[r.waveIndex]));
    std::snprintf(buffer, sizeof buffer, "%.2fdBm", static_cast<double>(r.reference));
    row.emplace_back(r.referenceFlag ? buffer : "");
    std::snprintf(buffer, sizeof buffer, "%.2fdBm", static_cast<double>(r.power));
    row.emplace_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%.2fdB", static_cast<double>(r.power - r.reference));
    row.emplace_back(r.referenceFlag ? buffer : "");
    row.emplace_back("");
    return row;
}

int pollsReceived(const testsupport::FakeMeter &meter)
{
    const auto requests = meter.Requests();
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](const auto &frame) {
        return Bytes(frame.begin(), frame.end()) == testsupport::EncodeRequest(CMD_LIVE_READING);
    }));
}

// The texts that every language sets, with the port button's.
std::vector<std::string> languageTexts(const CDRQDlg &dlg)
{
    std::vector<std::string> texts;
    for (int id : {IDC_BTN_CONNECT,    IDC_BTN_DISCONNECT, IDC_LABEL_COMPANY, IDC_LABEL_MODEL,       IDC_LABEL_SERIAL,
                   IDC_LABEL_OPERATOR, IDC_LABEL_NOTES,    IDC_LABEL_YEAR,    IDC_LABEL_MONTH,       IDC_LABEL_DAY,
                   IDC_LABEL_HOUR,     IDC_LABEL_MINUTE,   IDC_BTN_DOWNLOAD,  IDC_BTN_DELETE,        IDC_BTN_DELETE_ALL,
                   IDC_BTN_SAVE,       IDC_BTN_TIME_SET,   IDC_BTN_CALIBRATE, IDC_BTN_FACTORY_RESET, IDOK,
                   IDC_GROUP_PORT,     IDC_GROUP_USER,     IDC_GROUP_TIME,    IDC_GROUP_CALIBRATE,   IDC_LABEL_LANGUAGE,
                   IDC_BTN_PORT})
        texts.push_back(ControlText(dlg, id));
    for (int k = 0; k < 7; ++k)
        texts.push_back(dlg.m_list.Model()->columnTitle(k).toStdString());
    return texts;
}

struct Box {
    std::string text;
    int rows;      // rows listed while it was open
    int linkIcon;  // the link icon while it was open
    int connected; // the connected flag while it was open
};

TEST_F(SessionTest, ConnectWatchDownloadFiveHundredRecordsWhilePollingThenSwitchTheLanguage)
{
    writeSettings("[Section]\nLanguage=0\nwave1=850\nwave2=1300\nwave3=1310\nwave4=1550\n");
    testsupport::DeviceMapFolder devices;
    testsupport::FakeMeter meter;
    testsupport::MeterModel model;
    model.records = testsupport::MeterModel::SampleRecords(500);
    model.waveIndex = 2;
    model.livePower = -12.5f;
    model.liveReference = -2.25f;
    // The meter answers as the model says, but sends its records in chunks,
    // each after the next poll has reached it: polls are written while the
    // download streams in, and live readings arrive between records.
    constexpr size_t kChunk = 20 * 19; // twenty records
    std::vector<Bytes> chunks;         // used on the meter's thread only
    meter.SetRequestHandler([&](testsupport::FakeMeter &self, const testsupport::RequestFrame &frame) {
        const Bytes request(frame.begin(), frame.end());
        Bytes answer;
        {
            std::lock_guard lock(model.mutex);
            answer = model.Answer(request);
        }
        if (request[2] == CMD_DOWNLOAD) {
            for (size_t at = 0; at < answer.size(); at += kChunk)
                chunks.emplace_back(answer.begin() + static_cast<long>(at),
                                    answer.begin() + static_cast<long>(std::min(answer.size(), at + kChunk)));
            std::reverse(chunks.begin(), chunks.end());
            answer.clear();
        }
        if (request[2] == CMD_DOWNLOAD || request[2] == CMD_LIVE_READING) {
            if (!chunks.empty()) {
                answer.insert(answer.end(), chunks.back().begin(), chunks.back().end());
                chunks.pop_back();
            }
        }
        self.Send(answer);
    });
    devices.Link(6, meter.DevicePath());

    // Outside the script: a box that comes while a failed script's dialog
    // is being closed still finds it.
    std::vector<Box> boxes;
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        guitest::AnswerBoxes([&](const win32::MessageBoxRequest &request) -> std::optional<int> {
            boxes.push_back({request.text, dlg.m_list.GetItemCount(), IconId(dlg.m_linkIcon), dlg.m_connected});
            return IDOK;
        });

        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM6"));

        // Connect: the box, then the link icon and the flag.
        portsteps::Click(window, IDC_BTN_CONNECT);
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_connected == 1; }));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "CONNECT SUCESS!");
        EXPECT_EQ(boxes[0].linkIcon, IDI_UNLINKED);
        EXPECT_EQ(boxes[0].connected, 0);
        EXPECT_EQ(IconId(dlg.m_linkIcon), IDI_LINKED);

        // The timer's poll reaches the meter, and its reply shows.
        ASSERT_TRUE(guitest::WaitFor([&] { return pollsReceived(meter) >= 1; }));
        QWidget *display = guitest::Control(window, IDC_EDIT_LIVE);
        ASSERT_TRUE(
            guitest::WaitFor([&] { return !LiveLines(display).empty() && LiveLines(display)[0] == "1310 nm"; }));
        EXPECT_EQ(LiveLines(display), (std::vector<std::string>{"1310 nm", "-12.500 dBm ", "-10.250 dB"}));

        // Download. The meter holds back each chunk of records until a poll
        // comes; the test's own ticks, faster than the dialog's timer, drive
        // the polls meanwhile so that the download does not take minutes.
        dlg.KillTimer(LIVE_TIMER_ID);
        const int pollsBefore = pollsReceived(meter);
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { dlg.SendMessage(WM_TIMER, LIVE_TIMER_ID, 0); });
        portsteps::Click(window, IDC_BTN_DOWNLOAD);
        // Only one frame waits at a time: a poll queued before the worker has
        // written the download request would take its place. Tick only once
        // the request is on the wire.
        ASSERT_TRUE(guitest::WaitFor([&] {
            const auto requests = meter.Requests();
            return std::any_of(requests.begin(), requests.end(),
                               [](const auto &frame) { return frame[2] == CMD_DOWNLOAD; });
        }));
        ticker.start(3);
        // On a loaded machine every byte's hand-over to the dialog is slow:
        // wait as long as rows keep coming, and fail only on a stall.
        for (int rows = -1; boxes.size() < 2;) {
            ASSERT_NE(dlg.m_list.GetItemCount(), rows) << "the download stalled";
            rows = dlg.m_list.GetItemCount();
            dialogbytes::RunUntil([&] { return boxes.size() == 2 || dlg.m_list.GetItemCount() != rows; }, 30000);
        }
        ticker.stop();
        EXPECT_GE(pollsReceived(meter) - pollsBefore, 25);

        // The box came after the last record.
        EXPECT_EQ(boxes[1].text, "DOWNLOAD SUCESS!");
        EXPECT_EQ(boxes[1].rows, 500);
        ASSERT_EQ(dlg.m_list.GetItemCount(), 500);
        EXPECT_EQ(dlg.m_recordCount, 500);
        for (int k = 0; k < 500; ++k)
            ASSERT_EQ(Row(dlg.m_list, k), expectedRow(model.records[static_cast<size_t>(k)])) << "row " << k;

        // Switch to Chinese in the language list.
        const std::vector<std::string> english = languageTexts(dlg);
        dialogbytes::PickInList(qobject_cast<QComboBox *>(guitest::Control(window, IDC_COMBO_LANGUAGE)), 0);
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_language == 1; }));
        const std::vector<std::string> chinese = languageTexts(dlg);
        ASSERT_EQ(chinese.size(), english.size());
        for (size_t k = 0; k < english.size(); ++k)
            EXPECT_NE(chinese[k], english[k]) << english[k];
        EXPECT_EQ(dlg.m_list.GetItemCount(), 0);
        EXPECT_EQ(dlg.m_recordCount, 0);
        guitest::SaveScreenshot(window, "vxl_after_session");

        // Nothing but the two boxes, and the link still up.
        EXPECT_EQ(boxes.size(), 2u);
        EXPECT_EQ(dlg.m_connected, 1);
        dlg.EndDialog(IDOK);
    });
}

} // namespace
