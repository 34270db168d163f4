// The port list and the port button of the full edition, used as a person
// would: the list dropped down by its arrow, a port picked, the button
// clicked, with the fake meter on the far end of the port.
#include "vxlprogramtest.h"
#include "portsteps.h"

#include "fulledition/drqdlg.h"
#include "deviceholder.h"
#include "devicelosssteps.h"
#include "devicemapfolder.h"
#include "fakemeter.h"
#include "guitest.h"
#include "meter_model.h"
#include "resources/resource.h"
#include "win32/registry.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using portsteps::ClickPortButton;
using portsteps::DropDown;
using portsteps::Pick;
using Names = std::vector<std::string>;

class PortsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        portsteps::HideMachinePorts(devices);
        guitest::AnswerBoxes(IDOK);
    }
    void TearDown() override
    {
        win32::SetSerialCommValuesForTesting(std::nullopt);
        ProgramTest::TearDown();
    }

    // Frames of one kind that have reached `meter`.
    static size_t framesOf(const testsupport::FakeMeter &meter, BYTE command)
    {
        size_t count = 0;
        for (const auto &frame : meter.Requests())
            count += frame[2] == command;
        return count;
    }

    testsupport::DeviceMapFolder devices;
    testsupport::FakeMeter meter;
};

TEST_F(PortsTest, ListIsFilledInRegistryOrderAndRefilledWhenItsNamesChange)
{
    testsupport::FakeMeter other;
    devices.Link(5, other.DevicePath());
    devices.Link(3, meter.DevicePath());
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        EXPECT_EQ(DropDown(window), (Names{"COM3", "COM5"}));
        EXPECT_EQ(dlg.m_portCount, 2);
        EXPECT_EQ(dlg.m_comboPort.GetCurSel(), CB_ERR);
        Pick(window, "COM5");

        // Nothing changed: the list keeps its entries and its choice.
        EXPECT_EQ(DropDown(window), (Names{"COM3", "COM5"}));
        EXPECT_EQ(dlg.m_comboPort.GetCurSel(), 1);

        // One port goes, another comes: the same number of ports, but the
        // list shows the new names and no choice, so that no position
        // stands for a port other than the one it names.
        devices.Link(5, "/nonexistent/device");
        devices.Link(7, meter.DevicePath());
        EXPECT_EQ(DropDown(window), (Names{"COM3", "COM7"}));
        EXPECT_EQ(dlg.m_comboPort.GetCurSel(), CB_ERR);
        ClickPortButton(window);
        EXPECT_EQ(ShownBoxTexts(), Names{"PLEASE SELSECT THE COM PORT!"});
        win32::ClearShownMessageBoxes();

        // The button opens the port the list shows.
        Pick(window, "COM7");
        ClickPortButton(window);
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_port.m_bWorkerRunning.load(); }));
        EXPECT_EQ(dlg.m_port.m_nPortNumber, 7u);
        EXPECT_EQ(dlg.m_selectedPort, 1);
        portsteps::Click(window, IDC_BTN_CONNECT);
        EXPECT_TRUE(guitest::WaitFor([&] { return meter.Received().size() == 10; }));
        EXPECT_TRUE(other.Received().empty());
        ASSERT_TRUE(portsteps::ClosePort(window, dlg.m_port));

        // A third port: the list is filled again and has no choice.
        devices.Link(8, other.DevicePath());
        EXPECT_EQ(DropDown(window), (Names{"COM3", "COM7", "COM8"}));
        EXPECT_EQ(dlg.m_comboPort.GetCurSel(), CB_ERR);

        // No port at all: the key cannot be opened, and the list is emptied.
        for (unsigned n : {3u, 7u, 8u})
            devices.Link(n, "/nonexistent/device");
        EXPECT_EQ(DropDown(window), Names{});
        EXPECT_EQ(dlg.m_portCount, 0);
        EXPECT_EQ(dlg.m_prevPortCount, 0);
        ClickPortButton(window);
        EXPECT_EQ(ShownBoxTexts(), Names{"PLEASE SELSECT THE COM PORT!"});
        dlg.EndDialog(IDOK);
    });
}

TEST_F(PortsTest, TableTakesTheFirstTwentyNamesThatFitTheirSlotWhole)
{
    const std::string fits(29, 'X');
    const std::string tooLong(30, 'Y');
    std::vector<win32::SerialCommValue> values = {
        {"\\Device\\Serial0", "COM1"},           {"\\Device\\Serial1", "COM2" + fits.substr(4)}, // 29 characters
        {"\\Device\\Serial2", tooLong},                                            // 30: passed over, not cut
        {"\\Device\\Serial3", tooLong + "ZZZZ"}, {std::string(300, 'D'), "COM99"}, // a value whose name cannot be read
    };
    for (int n = 3; n <= 30; ++n)
        values.push_back({"\\Device\\Serial" + std::to_string(n + 1), "COM" + std::to_string(n)});
    win32::SetSerialCommValuesForTesting(values);
    devices.Link(20, meter.DevicePath());

    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        Names expected = {"COM1", "COM2" + fits.substr(4)};
        for (int n = 3; n <= 20; ++n)
            expected.push_back("COM" + std::to_string(n));
        EXPECT_EQ(DropDown(window), expected);
        EXPECT_EQ(dlg.m_portCount, 20);

        // The last slot holds its name whole and opens its port.
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM20"));
        EXPECT_EQ(dlg.m_port.m_nPortNumber, 20u);
        EXPECT_TRUE(win32::ShownMessageBoxes().empty());
        dlg.EndDialog(IDOK);
    });
}

TEST_F(PortsTest, PortNumberIsReadFromTheFourthAndFifthCharactersOfTheName)
{
    // Our device map offers no COM100; a system whose key lists one opens
    // port 10 for it.
    win32::SetSerialCommValuesForTesting(std::vector<win32::SerialCommValue>{
        {"\\Device\\Serial0", "COM1"},
        {"\\Device\\Serial1", "COM9"},
        {"\\Device\\Serial2", "COM10"},
        {"\\Device\\Serial3", "COM99"},
        {"\\Device\\Serial4", "COM100"},
    });
    for (unsigned n : {1u, 9u, 10u, 99u})
        devices.Link(n, meter.DevicePath());
    struct Case {
        const char *name;
        UINT port;
    };
    const Case cases[] = {{"COM1", 1}, {"COM9", 9}, {"COM10", 10}, {"COM99", 99}, {"COM100", 10}};

    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        size_t connects = 0;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, c.name));
            ASSERT_EQ(dlg.m_portOpen, 1);
            EXPECT_EQ(dlg.m_port.m_nPortNumber, c.port);
            portsteps::Click(window, IDC_BTN_CONNECT);
            ++connects;
            EXPECT_TRUE(guitest::WaitFor([&] { return framesOf(meter, CMD_CONNECT) == connects; }));
            ASSERT_TRUE(portsteps::ClosePort(window, dlg.m_port));
            EXPECT_EQ(dlg.m_portOpen, 0);
        }
        EXPECT_TRUE(win32::ShownMessageBoxes().empty());
        dlg.EndDialog(IDOK);
    });
}

TEST_F(PortsTest, APortThatCannotBeOpenedGivesOneBoxTheNextClickNothingAndTheThirdOpens)
{
    devices.Link(4, meter.DevicePath());
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        Pick(window, "COM4");
        devices.Link(4, "/nonexistent/device"); // unplugged after the list was filled
        const std::string closedCaption = ControlText(dlg, IDC_BTN_PORT);

        ClickPortButton(window);
        const auto boxes = win32::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "COM CANN'T OPEN!");
        EXPECT_EQ(boxes[0].caption, "VXL");
        EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(boxes[0].owner, dlg.m_hWnd);
        EXPECT_EQ(dlg.m_portToggle, 1);
        EXPECT_EQ(dlg.m_portOpen, 0);
        EXPECT_EQ(ControlText(dlg, IDC_BTN_PORT), closedCaption);
        EXPECT_EQ(IconId(dlg.m_portIcon), IDI_PORT_CLOSED);
        EXPECT_TRUE(dlg.m_comboPort.IsWindowEnabled());

        // The second click takes the close path of a port that never opened.
        ClickPortButton(window);
        EXPECT_EQ(win32::ShownMessageBoxes().size(), 1u);
        EXPECT_EQ(dlg.m_portToggle, 0);
        EXPECT_EQ(IconId(dlg.m_portIcon), IDI_PORT_CLOSED);
        EXPECT_TRUE(dlg.m_comboPort.IsWindowEnabled());

        devices.Link(4, meter.DevicePath());
        ClickPortButton(window);
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_port.m_bWorkerRunning.load(); }));
        EXPECT_EQ(win32::ShownMessageBoxes().size(), 1u);
        EXPECT_EQ(dlg.m_portOpen, 1);
        EXPECT_EQ(ControlText(dlg, IDC_BTN_PORT), "CLOSE COM");
        EXPECT_EQ(IconId(dlg.m_portIcon), IDI_PORT_OPEN);
        EXPECT_FALSE(dlg.m_comboPort.IsWindowEnabled());
        dlg.EndDialog(IDOK);
    });
}

TEST_F(PortsTest, TheListOffersTheTerminalsOfALongMapFolderOnly)
{
    // A map folder of 264 characters, whose links lead to a meter and to
    // things that are no ports.
    std::string folder = devices.Path() + "/";
    folder += std::string(264 - folder.size(), 'd');
    fs::create_directories(folder + "/things/folder");
    std::ofstream(folder + "/things/file") << "COM\n";
    ASSERT_EQ(::mkfifo((folder + "/things/fifo").c_str(), 0600), 0);
    const std::pair<unsigned, std::string> links[] = {
        {5, meter.DevicePath()},
        {11, folder + "/things/file"},
        {12, folder + "/things/folder"},
        {13, folder + "/things/fifo"},
        {14, "/dev/null"},
        {15, "/nonexistent/device"},
        {16, folder + "/com16"},
        {100, meter.DevicePath()},
    };
    for (const auto &[number, target] : links)
        fs::create_symlink(target, folder + "/com" + std::to_string(number));
    for (unsigned n = 1; n <= 96; ++n) // the machine's own ports stay hidden
        if (!fs::is_symlink(folder + "/com" + std::to_string(n)))
            fs::create_symlink("/nonexistent/device", folder + "/com" + std::to_string(n));
    ::setenv("PM_SERIAL_DEVICE_MAP", folder.c_str(), 1); // put back by the fixture's map

    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        EXPECT_EQ(DropDown(window), Names{"COM5"});
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM5"));
        EXPECT_EQ(dlg.m_portOpen, 1);
        EXPECT_TRUE(win32::ShownMessageBoxes().empty());
        dlg.EndDialog(IDOK);
    });
}

TEST_F(PortsTest, APortAnotherProgramHoldsWithoutALockCannotBeOpened)
{
    devices.Link(3, meter.DevicePath());
    testsupport::DeviceHolder terminalProgram(meter.DevicePath());
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        Pick(window, "COM3");
        ClickPortButton(window);
        EXPECT_EQ(ShownBoxTexts(), Names{"COM CANN'T OPEN!"});
        EXPECT_EQ(dlg.m_port.m_hPort.load(), nullptr);
        EXPECT_EQ(dlg.m_portOpen, 0);

        // Once the other program has let go, the click after the close path
        // opens the port.
        terminalProgram.Release();
        ClickPortButton(window);
        ClickPortButton(window);
        EXPECT_TRUE(guitest::WaitFor([&] { return dlg.m_port.m_bWorkerRunning.load(); }));
        EXPECT_EQ(dlg.m_portOpen, 1);
        dlg.EndDialog(IDOK);
    });
}

// A meter reached through a pseudo-terminal bridge (as socat makes one for a
// network serial server): the bridge keeps both ends of its terminal open,
// and is no other program that holds the port; a second program reading the
// bridge's terminal is.
TEST_F(PortsTest, AMeterBehindAPseudoTerminalBridgeOpensUnlessAnotherProgramReadsTheBridge)
{
    testsupport::MeterModel model;
    model.records = testsupport::MeterModel::SampleRecords(3);
    testsupport::FakeMeter remote; // ends before the model it answers from
    testsupport::AnswerWith(remote, model);
    testsupport::PtyBridge bridge(remote.DevicePath());
    devices.Link(3, bridge.DevicePath());
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
        EXPECT_TRUE(win32::ShownMessageBoxes().empty());
        portsteps::Click(window, IDC_BTN_DOWNLOAD);
        EXPECT_TRUE(guitest::WaitFor([&] { return !win32::ShownMessageBoxes().empty(); }));
        EXPECT_EQ(ShownBoxTexts(), Names{"DOWNLOAD SUCESS!"});
        EXPECT_EQ(dlg.m_list.GetItemCount(), 3);
        win32::ClearShownMessageBoxes();
        ASSERT_TRUE(portsteps::ClosePort(window, dlg.m_port));

        testsupport::DeviceHolder reader(bridge.DevicePath());
        ClickPortButton(window);
        EXPECT_EQ(ShownBoxTexts(), Names{"COM CANN'T OPEN!"});
        EXPECT_EQ(dlg.m_portOpen, 0);
        dlg.EndDialog(IDOK);
    });
}

TEST_F(PortsTest, ALostDeviceLeavesThePortClosedAndOneClickOpensItAgain)
{
    testsupport::MeterModel model;
    model.records = testsupport::MeterModel::SampleRecords(3);
    testsupport::AnswerWith(meter, model);
    devices.Link(3, meter.DevicePath());
    testsupport::FakeMeter next;
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
        const auto outcome = devicelosssteps::PullTheAdapter(dlg, window, meter, 3);
        // While the box is up the link holds no device: DOWNLOAD is stopped
        // by the port-open guard and the records stay.
        ASSERT_TRUE(outcome.atBox);
        EXPECT_FALSE(outcome.atBox->linkHoldsDevice);
        EXPECT_EQ(outcome.boxes, (Names{"WARNING:  WaitCommEvent() Failed with the following error: \n"
                                        "The device is not connected.\r\n\nPort: 3\n",
                                        "COM IS NOT OPEN!"}));
        devicelosssteps::ExpectClosedWithRecords(*outcome.atBox, "OPEN COM", 3);
        devicelosssteps::ExpectClosedWithRecords(outcome.after, "OPEN COM", 3);

        // The adapter back in: one click opens the port again.
        devices.Link(3, next.DevicePath());
        ClickPortButton(window);
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_port.m_bWorkerRunning.load(); }));
        EXPECT_EQ(ControlText(dlg, IDC_BTN_PORT), "CLOSE COM");
        EXPECT_EQ(IconId(dlg.m_portIcon), IDI_PORT_OPEN);
        portsteps::Click(window, IDC_BTN_CONNECT);
        EXPECT_TRUE(guitest::WaitFor([&] { return framesOf(next, CMD_CONNECT) == 1; }));
        dlg.EndDialog(IDOK);
    });
}

TEST_F(PortsTest, OpenAndCloseShowTheCaptionsOfTheLanguageTheLampAndLockTheList)
{
    struct Case {
        int language;
        const char *noPort;       // nullptr: no box
        const char *closeCaption; // nullptr: the caption stays as it was
        const char *openCaption;
    };
    const Case cases[] = {
        {0, "PLEASE SELSECT THE COM PORT!", "CLOSE COM", "OPEN COM"},
        {1, "请选择端口号!", "关闭串口", "打开串口"},
        {2, "SELEZIONARE NUMERO DI PORTA!", "CHIUDERE COMUNICAZIONE", "APRI COMUNICAZIONE"},
        {5, nullptr, nullptr, nullptr},
    };
    devices.Link(3, meter.DevicePath());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        writeLanguage(c.language);
        win32::ClearShownMessageBoxes();
        runProgram([&](CDRQDlg &dlg, QWidget *window) {
            const std::string startCaption = ControlText(dlg, IDC_BTN_PORT);

            // Nothing picked yet: the box of the language, and no change.
            ClickPortButton(window);
            const auto boxes = win32::ShownMessageBoxes();
            if (c.noPort) {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, c.noPort);
                EXPECT_EQ(boxes[0].caption, "VXL");
                EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
            } else {
                EXPECT_TRUE(boxes.empty());
            }
            EXPECT_EQ(dlg.m_portToggle, 0);
            EXPECT_EQ(dlg.m_selectedPort, -1);

            ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
            EXPECT_EQ(ControlText(dlg, IDC_BTN_PORT), c.closeCaption ? c.closeCaption : startCaption);
            EXPECT_EQ(IconId(dlg.m_portIcon), IDI_PORT_OPEN);
            EXPECT_FALSE(dlg.m_comboPort.IsWindowEnabled());
            EXPECT_EQ(dlg.m_portOpen, 1);

            ASSERT_TRUE(portsteps::ClosePort(window, dlg.m_port));
            EXPECT_EQ(ControlText(dlg, IDC_BTN_PORT), c.openCaption ? c.openCaption : startCaption);
            EXPECT_EQ(IconId(dlg.m_portIcon), IDI_PORT_CLOSED);
            EXPECT_TRUE(dlg.m_comboPort.IsWindowEnabled());
            EXPECT_EQ(dlg.m_portOpen, 0);
            EXPECT_EQ(win32::ShownMessageBoxes().size(), boxes.size());
            dlg.EndDialog(IDOK);
        });
    }
}

} // namespace
