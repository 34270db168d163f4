// The reference edition's reply receiver over the real serial link: its
// acknowledgement boxes and records, from a fake meter on the far end.
#include "drqprogramtest.h"

#include "devicemapfolder.h"
#include "fakemeter.h"
#include "meter_model.h"
#include "portsteps.h"
#include "resources/resource.h"

namespace {

using testsupport::Bytes;

// Fixture whose SetUp links COM3 to the fake meter and answers the program's message boxes with
// OK, so tests can open the real port and no box blocks the run.
class RefReceiverTest : public DRQProgramTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, before COM3 is pointed at this fixture's meter.
        DRQProgramTest::SetUp();
        m_devices.Link(3, m_meter.DevicePath());
        // IDOK also confirms any OK/Cancel prompt, though these tests send frames directly rather
        // than pressing request buttons.
        guitest::AnswerBoxes(IDOK);
    }
    // Opens COM3 as the port button does. The worker purges the port as it
    // starts, so bytes the meter sends before then are lost: one frame
    // written through the worker shows that it reads from now on.
    void openPort(CDRQDlg &dlg)
    {
        // Port 3 reaches the fake meter through the link made in SetUp; a false return stops this
        // helper and, with it, the calling test body.
        ASSERT_TRUE(dlg.m_port.OpenPort(&dlg, 3, 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512));
        dlg.m_port.StartWorker();
        // Counting from the meter's current total means the wait below ends only once the probe's
        // own bytes have arrived, whatever came before.
        const size_t before = m_meter.Received().size();
        const Bytes probe = testsupport::EncodeRequest(CMD_CONNECT);
        dlg.m_port.QueueWrite(probe.data(), static_cast<int>(probe.size()));
        ASSERT_TRUE(m_meter.WaitForReceived(before + probe.size()));
    }
    // Uses at least rather than exactly, so an extra box does not keep the wait running; callers
    // check the exact list themselves.
    static bool waitForBoxes(size_t count)
    {
        return guitest::WaitFor([count] { return win32::ShownMessageBoxes().size() >= count; });
    }

    testsupport::DeviceMapFolder m_devices;
    testsupport::FakeMeter m_meter;
};

// One acknowledgement scenario: the settings line for VXL.ini, the frame the meter sends, the
// first box's expected text, and the link icon before and after.
struct AckCase {
    const char *settings;
    Bytes frame;
    const char *text; // nullptr: no box
    int linkIconBefore;
    int linkIconAfter;
};

// Each case writes its settings, clears the box log and starts a fresh run, so no case sees
// another's boxes, icon or rows.
TEST_F(RefReceiverTest, AcknowledgementsShowTheirBoxCaptionedDRQThenTakeEffect)
{
    const AckCase cases[] = {
        {"Item=0", testsupport::EncodeAck(CMD_CONNECT), "Connect Success!", IDI_UNLINKED, IDI_LINKED},
        // Any data bytes: the code alone counts.
        {"Item=0", testsupport::EncodeAck(CMD_CONNECT, Bytes(10, 0xFF)), "Connect Success!", IDI_UNLINKED, IDI_LINKED},
        {"Item=1", testsupport::EncodeAck(CMD_CONNECT, Bytes{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), "连接成功!", IDI_UNLINKED,
         IDI_LINKED},
        {"Item=2", testsupport::EncodeAck(CMD_CONNECT), "CONNESSIONE  RIUSCITA!", IDI_UNLINKED, IDI_LINKED},
        {"Item=0", testsupport::EncodeAck(CMD_DISCONNECT), "Disconnect Success!", IDI_LINKED, IDI_UNLINKED},
        {"Item=0", testsupport::EncodeAck(CMD_SET_TIME), "Time Set Success!", IDI_LINKED, IDI_LINKED},
        {"Item=1", testsupport::EncodeAck(REPLY_RESET_DONE), "恢复出厂设定成功!", IDI_LINKED, IDI_LINKED},
        {"Item=0", testsupport::EncodeAck(CMD_DELETE_ALL), "Delete All Success!", IDI_LINKED, IDI_LINKED},
        {"Item=0", testsupport::EncodeAck(CMD_DOWNLOAD), "Download Success!", IDI_LINKED, IDI_LINKED},
        // No language: no box, the icon still changes.
        {"Item=7", testsupport::EncodeAck(CMD_CONNECT), nullptr, IDI_UNLINKED, IDI_LINKED},
    };
    for (const AckCase &c : cases) {
        writeItemSettings(m_workDir, std::string("[Section1]\n") + c.settings + "\n");
        win32::ClearShownMessageBoxes();
        runProgram([&](CDRQDlg &dlg, QWidget *) {
            openPort(dlg);
            // Setting the starting icon lets a case show a real change, for example disconnect
            // going from linked to unlinked.
            dlg.m_linkIcon.SetIcon(c.linkIconBefore == IDI_LINKED ? dlg.m_hIconLinked : dlg.m_hIconUnlinked);
            // One row and a count of 1 let the delete-all case show both emptied, while every
            // other acknowledgement must leave them at 1.
            dlg.m_list.InsertItem(0, "1");
            dlg.m_recordCount = 1;

            m_meter.Send(c.frame);
            // A time-set acknowledgement after it shows that the frame was handled.
            const Bytes marker = testsupport::EncodeAck(CMD_SET_TIME);
            m_meter.Send(marker);
            // The marker adds a box of its own, so a case with text expects two, for example
            // Connect Success! and then the marker's Time Set Success!; with no language neither
            // frame shows one.
            const size_t boxes = c.text ? 2 : 0;
            if (boxes) {
                ASSERT_TRUE(waitForBoxes(boxes)) << c.settings;
                const auto shown = win32::ShownMessageBoxes();
                EXPECT_EQ(shown[0].text, c.text);
                EXPECT_EQ(shown[0].caption, "DRQ");
                EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OK));
                EXPECT_EQ(shown[0].owner, dlg.m_hWnd);
            }
            // Waited for, not read at once, because the port's worker handles frames on its own
            // thread after the boxes are shown.
            EXPECT_TRUE(guitest::WaitFor([&] { return IconId(dlg.m_linkIcon) == c.linkIconAfter; })) << c.settings;
            // The byte at index 2 of the encoded frame is compared with the command code to pick
            // out the delete-all case.
            const bool emptied = c.frame[2] == CMD_DELETE_ALL;
            EXPECT_EQ(dlg.m_list.GetItemCount(), emptied ? 0 : 1) << c.settings;
            EXPECT_EQ(dlg.m_recordCount, emptied ? 0 : 1) << c.settings;
            dlg.EndDialog(IDOK);
        });
        // Checked once the run has ended, covering both the case's frame and the marker for the
        // no-language setting.
        if (c.text == nullptr) {
            EXPECT_TRUE(win32::ShownMessageBoxes().empty());
        }
    }
}

// A live reading and a wavelength-switch acknowledgement are followed by a time-set
// acknowledgement; its box is awaited as the sign the earlier frames were handled, and nothing
// else may change.
TEST_F(RefReceiverTest, LiveReadingAndWavelengthSwitchRepliesDoNothing)
{
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        openPort(dlg);
        const std::string before = guitest::Utf8(window->windowTitle());
        m_meter.Send(testsupport::EncodeLiveReading(3, 0, -12.5f, -3.0f));
        m_meter.Send(testsupport::EncodeAck(CMD_WAVE_SWITCH));
        m_meter.Send(testsupport::EncodeAck(CMD_SET_TIME));
        ASSERT_TRUE(waitForBoxes(1));
        const auto shown = win32::ShownMessageBoxes();
        // Exactly one box: the two earlier frames must show none of their own.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Time Set Success!");
        EXPECT_EQ(dlg.m_list.GetItemCount(), 0);
        // No connect acknowledgement came, so the icon keeps its unlinked state.
        EXPECT_EQ(IconId(dlg.m_linkIcon), IDI_UNLINKED);
        EXPECT_EQ(guitest::Utf8(window->windowTitle()), before);
        dlg.EndDialog(IDOK);
    });
}

TEST_F(RefReceiverTest, RecordsShowTheWavelengthOfTheFixedTable)
{
    runProgram([&](CDRQDlg &dlg, QWidget *) {
        openPort(dlg);
        // Wave index to shown text: 0 gives 850, 3 gives 1310, 7 gives 1650, while 19 and 255 both
        // show 0.
        const std::pair<BYTE, const char *> waves[] = {{0, "850"}, {3, "1310"}, {7, "1650"}, {19, "0"}, {255, "0"}};
        testsupport::MeterRecord record;
        for (const auto &[index, text] : waves) {
            record.waveIndex = index;
            m_meter.Send(testsupport::EncodeStoredRecord(record));
            // Each record gets a new number, so each lands in a row of its own instead of taking
            // over the previous one.
            ++record.number;
        }
        // The download acknowledgement comes last; its box shows that the five records before it
        // were handled.
        m_meter.Send(testsupport::EncodeAck(CMD_DOWNLOAD));
        ASSERT_TRUE(waitForBoxes(1));
        EXPECT_EQ(win32::ShownMessageBoxes()[0].text, "Download Success!");
        ASSERT_EQ(dlg.m_list.GetItemCount(), 5);
        EXPECT_EQ(dlg.m_recordCount, 5);
        int row = 0;
        for (const auto &[index, text] : waves)
            EXPECT_EQ(dlg.m_list.GetItemText(row++, 2), text) << int(index);
        dlg.EndDialog(IDOK);
    });
}

TEST_F(RefReceiverTest, ARecordWhoseNumberAnyRowShowsTakesThatRowOver)
{
    // Numbers with gaps, each download answered twice, as two requests both
    // answered bring it; the second answer measured a minute later.
    const std::vector<std::vector<int>> cases = {{3, 4, 5}, {1, 2, 3, 5, 6, 7, 9, 10}};
    // One run serves both number lists; the list, count and box log are reset by hand between
    // them.
    runProgram([&](CDRQDlg &dlg, QWidget *) {
        openPort(dlg);
        for (const std::vector<int> &numbers : cases) {
            dlg.m_list.DeleteAllItems();
            dlg.m_recordCount = 0;
            win32::ClearShownMessageBoxes();
            for (int pass : {1, 2}) {
                for (int number : numbers) {
                    testsupport::MeterRecord record;
                    record.number = number;
                    record.minute = static_cast<BYTE>(pass);
                    m_meter.Send(testsupport::EncodeStoredRecord(record));
                }
                m_meter.Send(testsupport::EncodeAck(CMD_DOWNLOAD));
            }
            // One box per download acknowledgement, two in all.
            ASSERT_TRUE(waitForBoxes(2));

            std::vector<std::string> shown;
            for (int k = 0; k < dlg.m_list.GetItemCount(); ++k) {
                shown.emplace_back(static_cast<const char *>(dlg.m_list.GetItemText(k, 0)));
                // Minute 2 comes from the second pass, so each row shows the later record that
                // took it over.
                EXPECT_STREQ(dlg.m_list.GetItemText(k, 1), "2024-01-01  00:02  ") << "row " << k;
            }
            std::vector<std::string> expected;
            for (int number : numbers)
                expected.push_back(std::to_string(number));
            EXPECT_EQ(shown, expected);
            // The count follows the highest number, not the row count: for 1, 2, 3, 5, 6, 7, 9, 10
            // there are 8 rows but the count is 10.
            EXPECT_EQ(dlg.m_recordCount, numbers.back());
        }
        dlg.EndDialog(IDOK);
    });
}

TEST_F(RefReceiverTest, AFrameCutShortWhenTheDropDownClosesThePortDoesNotSpoilTheNextDownload)
{
    // The port list shows the test's port only.
    portsteps::HideMachinePorts(m_devices);
    m_devices.Link(3, m_meter.DevicePath());
    testsupport::MeterModel model;
    // The meter answers the program's requests from this model, including the download below,
    // which sends model.records.
    testsupport::AnswerWith(m_meter, model);
    // The cut record's year byte is 0xAA, and the first downloaded record's
    // reference is -23.40 dBm (33 33 BB C1): continued, the cut frame would
    // start again at that 0xAA, and the reference's 0xBB would end a frame
    // made of both records' bytes.
    testsupport::MeterRecord cut;
    cut.number = 9;
    cut.year = 0xAA;
    // Only the first 10 bytes of this frame are ever sent.
    const Bytes whole = testsupport::EncodeStoredRecord(cut);
    auto record = [](int number, BYTE waveIndex, float power, BYTE flag, float reference) {
        testsupport::MeterRecord r;
        r.number = number;
        r.waveIndex = waveIndex;
        r.power = power;
        r.minute = static_cast<BYTE>(number);
        r.referenceFlag = flag;
        r.reference = reference;
        return r;
    };
    // Record 1 has wave index 5 and a reference; record 2 has no reference flag; record 3 has wave
    // index 3. Each minute equals its number.
    model.records = {record(1, 5, -30.0f, 1, -23.4f), record(2, 0, -12.5f, 0, 0.0f), record(3, 3, -1.0f, 1, -3.0f)};

    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
        m_meter.Send(Bytes(whole.begin(), whole.begin() + 10));
        // Waiting for the dialog's receive count to reach 10 shows that the partial frame reached
        // the receiver before the port closes.
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_rxCount == 10; }));
        portsteps::DropDown(window);
        // The drop-down closes the port, which leaves the handle null.
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_port.m_hPort.load() == nullptr; }));

        portsteps::ClickPortButton(window);
        // The port button reopens it; the download is clicked only once the worker runs, so the
        // meter's answer is read.
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_port.m_bWorkerRunning.load(); }));
        portsteps::Click(window, IDC_BTN_DOWNLOAD);
        ASSERT_TRUE(waitForBoxes(1));
        EXPECT_EQ(ShownBoxTexts(), std::vector<std::string>{"Download Success!"});

        std::vector<std::vector<std::string>> rows;
        for (int k = 0; k < dlg.m_list.GetItemCount(); ++k) {
            rows.emplace_back();
            for (int column = 0; column < 7; ++column)
                rows.back().emplace_back(static_cast<const char *>(dlg.m_list.GetItemText(k, column)));
        }
        // Record 1: -30.00 minus the reference -23.40 gives -6.60dB; record 3: -1.00 minus -3.00
        // gives 2.00dB. Record 2 has flag 0, so its reference and difference are empty, and cut
        // record 9 appears nowhere.
        EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                            {"1", "2024-01-01  00:01  ", "1550", "-23.40dBm", "-30.00dBm", "-6.60dB", ""},
                            {"2", "2024-01-01  00:02  ", "850", "", "-12.50dBm", "", ""},
                            {"3", "2024-01-01  00:03  ", "1310", "-3.00dBm", "-1.00dBm", "2.00dB", ""}}));
        EXPECT_EQ(dlg.m_recordCount, 3);
        dlg.EndDialog(IDOK);
    });
}

} // namespace
