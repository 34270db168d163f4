// The live reading (the timer's poll and the three-line display) and the
// wavelength switch of the full edition.
#include "dialogbytes.h"
#include "vxlprogramtest.h"

#include "devicemapfolder.h"
#include "fakemeter.h"
#include "meter_model.h"
#include "portsteps.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include <cstring>
#include <mutex>

namespace {

using dialogbytes::Feed;
using dialogbytes::LiveLines;
using testsupport::Bytes;

// Adds nothing to ProgramTest: each test writes its settings with writeSettings before runProgram
// starts the dialog, so the dialog reads them when it comes up.
class LiveReadingTest : public ProgramTest {};

// One encoded live reply and the three display lines it should produce: wavelength, power, and
// power minus reference.
struct LiveCase {
    const char *name;
    BYTE waveIndex;
    BYTE unit;
    float power;
    float reference;
    // The power line keeps a trailing space. For the first case the difference is -10.5 - (-3.25)
    // = -7.25, shown as "-7.250 dB".
    std::vector<std::string> lines;
};

TEST_F(LiveReadingTest, RepliesFillTheThreeLineDisplayWhetherConnectedOrNot)
{
    // The index in a reply is zero-based into this table: index 0 shows wave1 (850) and index 3
    // shows wave4 (1310).
    writeSettings("[Section]\nwave1=850\nwave2=1300\nwave3=1490\nwave4=1310\n");
    // The unit byte changes nothing: unit 1 gives the same lines as unit 0. An index with no
    // configured wave (10) and one far past the table (240) both show "0 nm".
    const std::vector<LiveCase> cases = {
        {"index 3", 3, 0, -10.5f, -3.25f, {"1310 nm", "-10.500 dBm ", "-7.250 dB"}},
        {"unit byte 1", 3, 1, -10.5f, -3.25f, {"1310 nm", "-10.500 dBm ", "-7.250 dB"}},
        {"power equals reference", 0, 0, -20.0f, -20.0f, {"850 nm", "-20.000 dBm ", "0.000 dB"}},
        // 16777216.5 has no single-precision value: the difference rounds to even.
        {"difference in single precision",
         1,
         0,
         16777216.0f,
         -0.5f,
         {"1300 nm", "16777216.000 dBm ", "16777216.000 dB"}},
        {"no wavelength configured", 10, 0, 1.0f, 0.0f, {"0 nm", "1.000 dBm ", "1.000 dB"}},
        {"index past the table", 240, 0, 1.0f, 0.0f, {"0 nm", "1.000 dBm ", "1.000 dB"}},
    };
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        QWidget *display = guitest::Control(window, IDC_EDIT_LIVE);
        // Replies are fed with m_connected still 0, so the display is filled whatever the
        // connection state.
        ASSERT_EQ(dlg.m_connected, 0);
        for (const LiveCase &c : cases) {
            // Each reply is fed straight to the dialog and checked before the next, so every case
            // overwrites the last one's lines.
            Feed(dlg, testsupport::EncodeLiveReading(c.waveIndex, c.unit, c.power, c.reference));
            EXPECT_EQ(LiveLines(display), c.lines) << c.name;
            // m_deviceWave keeps the raw index from the reply, even 240, which has no wavelength.
            EXPECT_EQ(dlg.m_deviceWave, c.waveIndex) << c.name;
        }
        // An index outside the table raises no message box.
        EXPECT_TRUE(win32::ShownMessageBoxes().empty());
        dlg.EndDialog(IDOK);
    });
}

TEST_F(LiveReadingTest, TheTimerPollsOnlyWhileConnectedAndOnlyForItsOwnId)
{
    testsupport::DeviceMapFolder devices;
    testsupport::FakeMeter meter;
    devices.Link(2, meter.DevicePath());
    struct Case {
        BYTE connected;
        UINT_PTR id;
        bool polls;
    };
    // Only connected == 1 together with id 0 queues a poll. Connected 2 counts as not connected,
    // and ids 1 and 7 are ignored even while connected.
    const std::vector<Case> cases = {{0, 0, false}, {1, 1, false}, {1, 7, false}, {1, 0, true}, {2, 0, false}};
    runProgram([&](CDRQDlg &dlg, QWidget *) {
        // The link without its worker keeps what a tick queues where the
        // test can read it; the real timer stays out of the way.
        dlg.KillTimer(LIVE_TIMER_ID);
        ASSERT_TRUE(dlg.m_port.OpenPort(&dlg, 2, 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512));
        for (const Case &c : cases) {
            dlg.m_connected = c.connected;
            // Clearing the pending length and the buffer before each tick leaves only that tick's
            // bytes to read at 91.
            dlg.m_port.m_nPendingWriteLength = 0;
            std::memset(dlg.m_port.m_pWriteBuffer, 0, 512);

            dlg.SendMessage(WM_TIMER, c.id, 0);

            const Bytes queued(dlg.m_port.m_pWriteBuffer, dlg.m_port.m_pWriteBuffer + dlg.m_port.m_nPendingWriteLength);
            // A poll is exactly one encoded CMD_LIVE_READING request; every other case must queue
            // no bytes at all.
            EXPECT_EQ(queued, c.polls ? testsupport::EncodeRequest(CMD_LIVE_READING) : Bytes())
                << int(c.connected) << " " << c.id;
        }
        EXPECT_TRUE(win32::ShownMessageBoxes().empty());
        dlg.EndDialog(IDOK);
    });
}

// A wave-switch case: settings to load, list position to pick, and the parameter byte the meter
// should receive.
struct WaveCase {
    const char *name;
    const char *settings;
    int pick; // the list position the user picks, or -1 for none
    // With no selection the combo reports CB_ERR (-1), which as a BYTE is 0xFF; that is the byte
    // this case expects.
    BYTE p1;
};

TEST_F(LiveReadingTest, TheWaveButtonAsksForThePickedPositionAndTheMeterAcknowledgesWithABox)
{
    const std::vector<WaveCase> cases = {
        {"fifth entry", "[Section]\nLanguage=0\nwave1=850\nwave2=980\nwave3=1300\nwave4=1310\nwave5=1550\n", 4, 4},
        {"empty list", "[Section]\nLanguage=1\n", -1, 0xFF},
    };
    // Every case writes its own settings and builds a fresh meter, model and link, because
    // runProgram starts a new dialog that reads them.
    for (const WaveCase &c : cases) {
        writeSettings(c.settings);
        testsupport::DeviceMapFolder devices;
        testsupport::FakeMeter meter;
        testsupport::MeterModel model;
        // The fake meter answers from the model, so model.waveIndex records the switch the meter
        // received.
        testsupport::AnswerWith(meter, model);
        devices.Link(5, meter.DevicePath());
        win32::ClearShownMessageBoxes();
        // The acknowledgement box is answered with IDOK so its modal loop returns and the test can
        // go on.
        guitest::AnswerBoxes(IDOK);
        runProgram([&](CDRQDlg &dlg, QWidget *window) {
            ASSERT_TRUE(dlg.m_port.OpenPort(&dlg, 5, 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512));
            // The worker must run, or the meter's acknowledgement is never read and no box
            // appears.
            dlg.m_port.StartWorker();
            if (c.pick >= 0) {
                dialogbytes::PickInList(qobject_cast<QComboBox *>(guitest::Control(window, IDC_COMBO_WAVE)), c.pick);
                // The pick goes through the Qt widget; the wait holds until the dialog's own combo
                // reports the same selection.
                ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_comboWave.GetCurSel() == c.pick; })) << c.name;
            }
            QTest::mouseClick(guitest::Control(window, IDC_BTN_WAVE), Qt::LeftButton);
            ASSERT_TRUE(guitest::WaitFor([] { return !win32::ShownMessageBoxes().empty(); })) << c.name;
            const auto boxes = win32::ShownMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u) << c.name;
            // Language=0 gives the English text and Language=1 the Chinese one, both with the
            // caption VXL.
            EXPECT_EQ(boxes[0].text, c.pick >= 0 ? "SWITCH SUCESS!" : "切换成功!") << c.name;
            EXPECT_EQ(boxes[0].caption, "VXL") << c.name;
            const auto requests = meter.Requests();
            ASSERT_EQ(requests.size(), 1u) << c.name;
            EXPECT_EQ(Bytes(requests[0].begin(), requests[0].end()), testsupport::EncodeRequest(CMD_WAVE_SWITCH, c.p1))
                << c.name;
            {
                // The model is shared with the thread that answers for the meter, so it is read
                // under its mutex.
                std::lock_guard lock(model.mutex);
                EXPECT_EQ(model.waveIndex, c.p1) << c.name;
            }
            dlg.EndDialog(IDOK);
        });
    }
}

TEST_F(LiveReadingTest, TheWaveButtonWithThePortClosedWarnsAndSendsNothing)
{
    writeSettings("[Section]\nLanguage=2\nwave1=850\n");
    testsupport::DeviceMapFolder devices;
    testsupport::FakeMeter meter;
    devices.Link(5, meter.DevicePath());
    guitest::AnswerBoxes(IDOK);
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        // Opened and closed again: the link keeps its write buffer.
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM5"));
        ASSERT_TRUE(portsteps::ClosePort(window, dlg.m_port));
        // The write count is cleared after the close, so any byte the click tries to queue would
        // show up at 166.
        dlg.m_port.m_nPendingWriteLength = 0;

        QTest::mouseClick(guitest::Control(window, IDC_BTN_WAVE), Qt::LeftButton);
        ASSERT_TRUE(guitest::WaitFor([] { return !win32::ShownMessageBoxes().empty(); }));
        const auto boxes = win32::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // Language=2 selects the language of this warning.
        EXPECT_EQ(boxes[0].text, "PORTA SERIALE NON APERTA!");
        EXPECT_EQ(dlg.m_port.m_nPendingWriteLength, 0);
        dlg.EndDialog(IDOK);
    });
}

} // namespace
