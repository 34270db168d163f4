// The reference edition's requests: its own guard text for connect,
// disconnect and download, and the Chinese delete-all confirmation's caption.
#include "drqprogramtest.h"

#include "devicemapfolder.h"
#include "fakemeter.h"
#include "meter_model.h"
#include "mfc/icon.h"
#include "portsteps.h"
#include "resources/resource.h"

#include <QTest>

namespace {

class RefRequestTest : public DRQProgramTest {};

using portsteps::Click;

// One request button and the box texts it must show, in order.
struct GuardCase {
    int button;
    std::vector<std::string> boxes; // confirmation (answered OK), then the guard
};

// With no settings file the program starts in English, and IDOK confirms each confirmation so the
// request reaches the closed-port guard.
TEST_F(RefRequestTest, WithThePortClosedEachRequestWarnsWithItsOwnEnglishText)
{
    guitest::AnswerBoxes(IDOK);
    const GuardCase cases[] = {
        {IDC_BTN_CONNECT, {"COM is Not Open!"}},
        {IDC_BTN_DISCONNECT, {"COM is Not Open!"}},
        {IDC_BTN_DOWNLOAD, {"COM is Not Open!"}},
        {IDC_BTN_TIME_SET, {"COM IS NOT OPEN!"}},
        {IDC_BTN_CALIBRATE, {"COM IS NOT OPEN!"}},
        {IDC_BTN_DELETE, {"COM IS NOT OPEN!"}},
        {IDC_BTN_DELETE_ALL, {"DELETE ALL DATA?", "COM IS NOT OPEN!"}},
        {IDC_BTN_FACTORY_RESET, {"RESET THE INSTRUMENT?", "COM IS NOT OPEN!"}},
    };
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        for (const GuardCase &c : cases) {
            // Delete selected needs a record and a selected row to get as far as the guard.
            if (dlg.m_list.GetItemCount() == 0) {
                dlg.m_list.InsertItem(0, "1");
                dlg.m_recordCount = 1;
                dlg.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            }
            win32::ClearShownMessageBoxes();
            Click(window, c.button);
            EXPECT_EQ(ShownBoxTexts(), c.boxes) << c.button;
            const auto shown = win32::ShownMessageBoxes();
            if (!shown.empty()) {
                // The guard box is the last one shown and is captioned DRQ; a confirmation before
                // it is captioned VXL.
                EXPECT_EQ(shown.back().caption, "DRQ") << c.button; // the program's name
                if (shown.size() == 2) {
                    EXPECT_EQ(shown.front().caption, "VXL") << c.button;
                }
            }
        }
        dlg.EndDialog(IDOK);
    });
}

TEST_F(RefRequestTest, ChineseDeleteAllConfirmationIsCaptionedDRQAndFactoryResetVXL)
{
    // Item=1 selects Chinese; Cancel refuses both confirmations, so only the two confirmation
    // boxes appear.
    writeItemSettings(m_workDir, "[Section1]\nItem=1\n");
    guitest::AnswerBoxes(IDCANCEL);
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        Click(window, IDC_BTN_DELETE_ALL);
        Click(window, IDC_BTN_FACTORY_RESET);
        const auto shown = win32::ShownMessageBoxes();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].text, "确认删除全部?");
        EXPECT_EQ(shown[0].caption, "DRQ");
        // The delete-all confirmation offers OK and Cancel.
        EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_OKCANCEL));
        EXPECT_EQ(shown[1].text, "确认恢复工厂设定?");
        EXPECT_EQ(shown[1].caption, "VXL");
        dlg.EndDialog(IDOK);
    });
}

TEST_F(RefRequestTest, DisconnectOnlySendsItsFrame)
{
    testsupport::DeviceMapFolder devices;
    testsupport::FakeMeter meter;
    devices.Link(3, meter.DevicePath());
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        // Opened and started directly, without a probe, so the disconnect frame is the only thing
        // the meter receives.
        ASSERT_TRUE(dlg.m_port.OpenPort(&dlg, 3, 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512));
        dlg.m_port.StartWorker();
        dlg.m_linkIcon.SetIcon(dlg.m_hIconLinked);
        Click(window, IDC_BTN_DISCONNECT);
        // Ten bytes are awaited, and the equality below shows the disconnect request is exactly
        // those bytes.
        ASSERT_TRUE(meter.WaitForReceived(10));
        EXPECT_EQ(meter.Received(), testsupport::EncodeRequest(CMD_DISCONNECT));
        // Sending alone leaves the icon linked: it changes only on the meter's acknowledgement,
        // which this meter never sends.
        EXPECT_EQ(mfc::IconResourceId(dlg.m_linkIcon.GetIcon()), IDI_LINKED);
        EXPECT_TRUE(win32::ShownMessageBoxes().empty());
        dlg.EndDialog(IDOK);
    });
}

} // namespace
