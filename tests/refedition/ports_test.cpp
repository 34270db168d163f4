// The reference edition's port list: dropping it down closes an open port
// and always shows the closed state.
#include "drqprogramtest.h"

#include "devicelosssteps.h"
#include "devicemapfolder.h"
#include "fakemeter.h"
#include "meter_model.h"
#include "portsteps.h"
#include "resources/resource.h"

#include <QComboBox>
#include <QTest>

namespace {

// Every test starts with COM3 leading to m_meter.
class RefPortTest : public DRQProgramTest {
protected:
    void SetUp() override
    {
        DRQProgramTest::SetUp();
        m_devices.Link(3, m_meter.DevicePath());
    }

    // Showing and hiding the popup is a user's drop-down; the dialog reacts to it by closing the
    // port and refreshing the list.
    static void dropDown(QWidget *window)
    {
        portsteps::PortList(window)->showPopup();
        portsteps::PortList(window)->hidePopup();
    }
    // The position of `name` in the port list, or -1.
    static int positionOf(CDRQDlg &dlg, const char *name)
    {
        for (int k = 0; k < dlg.m_comboPort.GetCount(); ++k) {
            CString text;
            dlg.m_comboPort.GetLBText(k, text);
            if (text == name)
                return k;
        }
        return -1;
    }
    // Whether nobody holds COM3 (the port opens exclusively).
    static bool portIsFree()
    {
        // The probe opens only when no other handle holds COM3.
        CSerialPort probe;
        return probe.OpenPort(nullptr, 3, 9600, 'N', 8, 1, EV_RXCHAR, 512);
    }

    testsupport::DeviceMapFolder m_devices;
    testsupport::FakeMeter m_meter;
};

struct DropCase {
    const char *settings;
    const char *caption; // of the port button after the drop-down
};

TEST_F(RefPortTest, DropDownWithThePortOpenClosesItAndShowsTheClosedState)
{
    // Item chooses the language at start: 0 English, 1 Chinese, 2 Italian. Item 7 matches none, so
    // the caption set by the test must survive.
    const DropCase cases[] = {
        {"[Section1]\nItem=0\n", "Open COM"},
        {"[Section1]\nItem=1\n", "打开串口"},
        {"[Section1]\nItem=2\n", "APRI COMUNICAZIONE"},
        {"[Section1]\nItem=7\n", "still open"}, // no language: the caption stays
    };
    for (const DropCase &c : cases) {
        // The settings are written before each run, into the working directory where the program
        // looks for "VXL.ini".
        writeItemSettings(m_workDir, c.settings);
        runProgram([&](CDRQDlg &dlg, QWidget *window) {
            // The state an open through the button leaves.
            ASSERT_TRUE(dlg.m_port.OpenPort(&dlg, 3, 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512));
            dlg.m_port.StartWorker();
            dlg.m_portToggle = 1;
            dlg.m_portOpen = 1;
            dlg.m_portIcon.SetIcon(dlg.m_hIconPortOpen);
            // The marker caption shows whether the drop-down rewrites the button's text.
            dlg.GetDlgItem(IDC_BTN_PORT)->SetWindowText("still open");

            dropDown(window);
            // The drop-down clears both the toggle and the open flag.
            EXPECT_EQ(dlg.m_portToggle, 0) << c.settings;
            EXPECT_EQ(dlg.m_portOpen, 0) << c.settings;
            EXPECT_EQ(ControlText(dlg, IDC_BTN_PORT), c.caption) << c.settings;
            EXPECT_EQ(IconId(dlg.m_portIcon), IDI_PORT_CLOSED) << c.settings;
            // The handle is polled until it is null, and the probe then proves the port was really
            // given back.
            EXPECT_TRUE(guitest::WaitFor([&] { return dlg.m_port.m_hPort == nullptr; })) << c.settings;
            EXPECT_TRUE(portIsFree()) << c.settings;
            EXPECT_TRUE(portsteps::PortList(window)->isEnabled());
            dlg.EndDialog(IDOK);
        });
    }
    // Across all four runs the meter received nothing, so closing by drop-down sends no frame.
    EXPECT_TRUE(m_meter.Received().empty());
}

TEST_F(RefPortTest, DropDownWithNoPortOpenShowsTheClosedStateAndKeepsTheToggle)
{
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        // After a failed open: the toggle is 1 while the link holds no device.
        dlg.m_portToggle = 1;
        dlg.m_portOpen = 1;
        dlg.m_portIcon.SetIcon(dlg.m_hIconPortOpen);
        dropDown(window);
        // With no port open the toggle keeps its 1, while the open flag and the shown state go to
        // closed.
        EXPECT_EQ(dlg.m_portToggle, 1);
        EXPECT_EQ(dlg.m_portOpen, 0);
        EXPECT_EQ(ControlText(dlg, IDC_BTN_PORT), "Open COM");
        EXPECT_EQ(IconId(dlg.m_portIcon), IDI_PORT_CLOSED);
        dlg.EndDialog(IDOK);
    });
}

// Open and close through the button, with the list that stays usable.
TEST_F(RefPortTest, OpenThroughTheButtonThenDropDownClosesAndTheNextClickOpensAgain)
{
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        QComboBox *list = portsteps::PortList(window);
        // The list is filled when it pops up, so the count and COM3's position are read while it
        // is open.
        list->showPopup();
        const int count = dlg.m_comboPort.GetCount();
        const int com3 = positionOf(dlg, "COM3");
        ASSERT_GE(com3, 0);
        list->setCurrentIndex(com3);
        list->hidePopup();
        // The click opens the selected COM3: a handle, the "Close COM" caption and the open icon.
        QTest::mouseClick(guitest::Control(window, IDC_BTN_PORT), Qt::LeftButton);
        EXPECT_NE(dlg.m_port.m_hPort, nullptr);
        EXPECT_EQ(ControlText(dlg, IDC_BTN_PORT), "Close COM");
        EXPECT_EQ(IconId(dlg.m_portIcon), IDI_PORT_OPEN);
        EXPECT_TRUE(list->isEnabled());

        // Same number of ports: the list keeps its entries and selection.
        dropDown(window);
        EXPECT_EQ(ControlText(dlg, IDC_BTN_PORT), "Open COM");
        EXPECT_TRUE(guitest::WaitFor([&] { return dlg.m_port.m_hPort == nullptr; }));
        // The selection is still COM3 after the drop-down.
        EXPECT_EQ(dlg.m_comboPort.GetCurSel(), com3);

        // One click opens the port again and the next one closes it.
        QTest::mouseClick(guitest::Control(window, IDC_BTN_PORT), Qt::LeftButton);
        EXPECT_NE(dlg.m_port.m_hPort, nullptr);
        EXPECT_EQ(ControlText(dlg, IDC_BTN_PORT), "Close COM");
        QTest::mouseClick(guitest::Control(window, IDC_BTN_PORT), Qt::LeftButton);
        EXPECT_EQ(ControlText(dlg, IDC_BTN_PORT), "Open COM");
        EXPECT_EQ(IconId(dlg.m_portIcon), IDI_PORT_CLOSED);

        // Closed by a drop-down, then a language switch: the open caption of
        // the new language.
        QTest::mouseClick(guitest::Control(window, IDC_BTN_PORT), Qt::LeftButton);
        ASSERT_EQ(ControlText(dlg, IDC_BTN_PORT), "Close COM");
        dropDown(window);
        auto *languages = qobject_cast<QComboBox *>(guitest::Control(window, IDC_COMBO_LANGUAGE));
        languages->showPopup();
        languages->setCurrentIndex(0); // 中文
        languages->hidePopup();
        // The language change takes effect through events; with the port closed the caption
        // becomes the Chinese open caption.
        EXPECT_TRUE(guitest::WaitFor([&] { return ControlText(dlg, IDC_BTN_PORT) == "打开串口"; }))
            << ControlText(dlg, IDC_BTN_PORT);

        // Another port appears: the list is filled anew.
        testsupport::FakeMeter second;
        // A second port makes the next drop-down fill the list anew, one entry longer.
        m_devices.Link(5, second.DevicePath());
        dropDown(window);
        EXPECT_EQ(dlg.m_comboPort.GetCount(), count + 1);
        EXPECT_GE(positionOf(dlg, "COM5"), 0);
        dlg.EndDialog(IDOK);
    });
}

TEST_F(RefPortTest, ALostDeviceLeavesThePortClosedAndOneClickOpensItAgain)
{
    // Every message box is answered with IDOK so the run is not blocked.
    guitest::AnswerBoxes(IDOK);
    testsupport::MeterModel model;
    // The meter answers with two sample records.
    model.records = testsupport::MeterModel::SampleRecords(2);
    testsupport::AnswerWith(m_meter, model);
    testsupport::FakeMeter next;
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
        ASSERT_EQ(ControlText(dlg, IDC_BTN_PORT), "Close COM");
        // Two boxes appear after the adapter is pulled; the second is the connection guard text.
        const auto outcome = devicelosssteps::PullTheAdapter(dlg, window, m_meter, 2);
        ASSERT_TRUE(outcome.atBox);
        EXPECT_FALSE(outcome.atBox->linkHoldsDevice);
        ASSERT_EQ(outcome.boxes.size(), 2u);
        EXPECT_EQ(outcome.boxes[1], "COM is Not Open!");
        // The closed state with the "Open COM" caption holds both while the box shows and after
        // it.
        devicelosssteps::ExpectClosedWithRecords(*outcome.atBox, "Open COM", 2);
        devicelosssteps::ExpectClosedWithRecords(outcome.after, "Open COM", 2);

        // COM3 now leads to a new meter, and a single click is enough to open it.
        m_devices.Link(3, next.DevicePath());
        QTest::mouseClick(guitest::Control(window, IDC_BTN_PORT), Qt::LeftButton);
        // The worker runs on its own thread, so its flag is polled.
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_port.m_bWorkerRunning.load(); }));
        EXPECT_EQ(ControlText(dlg, IDC_BTN_PORT), "Close COM");
        EXPECT_EQ(IconId(dlg.m_portIcon), IDI_PORT_OPEN);
        dlg.EndDialog(IDOK);
    });
}

TEST_F(RefPortTest, ClickWithNoPortSelectedAsksForOne)
{
    guitest::AnswerBoxes(IDOK);
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        // The list was never dropped down, so no port is selected: the click asks for one in a box
        // captioned "DRQ" and opens nothing.
        QTest::mouseClick(guitest::Control(window, IDC_BTN_PORT), Qt::LeftButton);
        const auto boxes = win32::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Please Select the COM Port!");
        EXPECT_EQ(boxes[0].caption, "DRQ");
        EXPECT_EQ(dlg.m_port.m_hPort, nullptr);
        dlg.EndDialog(IDOK);
    });
}

} // namespace
