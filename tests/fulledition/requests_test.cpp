// The eight request buttons of the full edition: the frames that reach the
// fake meter, the confirmations and the port-open guard's boxes, with the
// edits typed into as a person would.
#include "vxlprogramtest.h"
#include "portsteps.h"

#include "fulledition/drqdlg.h"
#include "console/protocol.h"
#include "devicemapfolder.h"
#include "fakemeter.h"
#include "guitest.h"
#include "meter_model.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTableView>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

using portsteps::Click;
using testsupport::EncodeRequest;
using testsupport::RequestFrame;

RequestFrame Frame(const testsupport::Bytes &bytes)
{
    RequestFrame frame{};
    // RequestFrame is value-initialised, so an expected encoding shorter than the frame leaves its
    // tail as zeros, which matches how the meter records a shorter request.
    std::copy(bytes.begin(), bytes.end(), frame.begin());
    return frame;
}

struct Box {
    std::string text;
    std::string caption;
    UINT type;
    // The defaulted equality lets EXPECT_EQ compare whole vectors of boxes, and PrintTo below
    // makes a failure print each box as text, caption and style.
    bool operator==(const Box &) const = default;
};

void PrintTo(const Box &box, std::ostream *os)
{
    *os << '"' << box.text << "\" / " << box.caption << " / " << box.type;
}

// Each shown box is reduced to its text, caption and style, dropping the owner, so that
// expectations do not depend on window handles.
std::vector<Box> ShownBoxes()
{
    std::vector<Box> boxes;
    for (const auto &box : win32::ShownMessageBoxes())
        boxes.push_back({box.text, box.caption, box.type});
    return boxes;
}

// The edit is filled as a person would fill it: focus, select all, Backspace, then the keystrokes.
// The final check fails if the edit dropped or changed any typed character.
void type(QWidget *window, int id, const std::string &text)
{
    auto *edit = qobject_cast<QLineEdit *>(guitest::Control(window, id));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromStdString(text));
    ASSERT_EQ(guitest::Utf8(edit->text()), text);
}

// Rows as a download leaves them, with the rows in `selected` selected.
void listRecords(CDRQDlg &dlg, int count, const std::vector<int> &selected)
{
    if (dlg.m_list.View()->model()->columnCount() == 0) // the columns come with the interface language
        dlg.m_list.InsertColumn(0, "Number", LVCFMT_LEFT, 50);
    dlg.m_list.DeleteAllItems();
    for (int i = 0; i < count; ++i)
        dlg.m_list.InsertItem(i, std::to_string(i + 1).c_str());
    // The record count is set along with the rows because the delete handler checks it; a zero
    // count stops the delete before the port is tested.
    dlg.m_recordCount = count;
    for (int row : selected)
        dlg.m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

class RequestsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        portsteps::HideMachinePorts(devices);
        devices.Link(3, meter.DevicePath());
        // Answering every box with OK lets the delete-all and factory-reset confirmations go
        // through to their requests.
        guitest::AnswerBoxes(IDOK);
    }

    // Clicks `button` and waits for the one frame it sends.
    std::optional<RequestFrame> clickAndReceive(QWidget *window, int button)
    {
        // The count is taken before the click so that only a frame arriving after it counts; the
        // new frame is the last one in the meter's list.
        const size_t before = meter.Requests().size();
        Click(window, button);
        if (!guitest::WaitFor([&] { return meter.Requests().size() > before; }))
            return std::nullopt;
        return meter.Requests().back();
    }

    testsupport::DeviceMapFolder devices;
    testsupport::FakeMeter meter;
};

struct FrameCase {
    std::string name;
    std::function<void(CDRQDlg &, QWidget *)> prepare;
    int button;
    testsupport::Bytes expected;
    std::function<void(CDRQDlg &)> check;
};

FrameCase TimeSetCase(const char *year, const char *month, const char *day, const char *hour, const char *minute,
                      std::initializer_list<BYTE> p)
{
    const std::vector<BYTE> v(p);
    // The name carries the typed texts, so the SCOPED_TRACE in the test says which inputs produced
    // a wrong frame.
    return {std::string("time set '") + year + "' '" + month + "' '" + day + "' '" + hour + "' '" + minute + "'",
            [=](CDRQDlg &, QWidget *w) {
                const std::pair<int, const char *> fields[] = {{IDC_EDIT_YEAR, year},
                                                               {IDC_EDIT_MONTH, month},
                                                               {IDC_EDIT_DAY, day},
                                                               {IDC_EDIT_HOUR, hour},
                                                               {IDC_EDIT_MINUTE, minute}};
                for (const auto &[id, text] : fields)
                    type(w, id, text);
            },
            IDC_BTN_TIME_SET, EncodeRequest(CMD_SET_TIME, v[0], v[1], v[2], v[3], v[4]), nullptr};
}

// The other four edits are emptied, and empty text encodes as 0. Only the low byte of the year is
// kept: 2024 is 0x7E8, which sends 0xE8.
FrameCase YearCase(const char *year, BYTE p1) { return TimeSetCase(year, "", "", "", "", {p1, 0, 0, 0, 0}); }

FrameCase CalibrateCase(const char *text, std::initializer_list<BYTE> p)
{
    const std::vector<BYTE> v(p);
    // The four parameter bytes are the typed value as an IEEE single, least significant byte
    // first: -10.5 is 0xC1280000, which sends 00 00 28 C1.
    return {std::string("calibrate '") + text + "'", [=](CDRQDlg &, QWidget *w) { type(w, IDC_EDIT_CAL_POWER, text); },
            IDC_BTN_CALIBRATE, EncodeRequest(CMD_CALIBRATE, v[0], v[1], v[2], v[3]), nullptr};
}

FrameCase DeleteSelectedCase(const char *name, int rows, std::vector<int> selected, BYTE p1, BYTE p2)
{
    // p1 and p2 are the high and low bytes of the one-based number of the lowest selected row. Row
    // index 299 is record 300, which is 0x012C, so p1 is 0x01 and p2 is 0x2C. With rows 3 and 1
    // selected, row 1 gives 0x02.
    return {name, [=](CDRQDlg &dlg, QWidget *) { listRecords(dlg, rows, selected); }, IDC_BTN_DELETE,
            EncodeRequest(CMD_DELETE_ONE, p1, p2),
            [](CDRQDlg &dlg) { EXPECT_EQ(dlg.m_recordCount, dlg.m_list.GetItemCount()); }};
}

FrameCase ConfirmedCase(const char *name, int button, BYTE command, const char *question)
{
    // The command is sent with no parameter bytes; the check expects exactly one OK/Cancel box
    // captioned "VXL".
    return {name, nullptr, button, EncodeRequest(command), [=](CDRQDlg &dlg) {
                EXPECT_EQ(ShownBoxes(), (std::vector<Box>{{question, "VXL", MB_OKCANCEL}}));
                const auto boxes = win32::ShownMessageBoxes();
                // This guard keeps boxes[0] from being read when the box expectation above has
                // already failed with no box shown.
                if (!boxes.empty()) {
                    EXPECT_EQ(boxes[0].owner, dlg.m_hWnd); // the dialog's own box
                }
            }};
}

TEST_F(RequestsTest, EachButtonSendsItsFrameToTheMeter)
{
    // All cases run in order on one dialog with the port kept open, so each case's prepare must
    // reset whatever the previous case left behind.
    const std::vector<FrameCase> cases = {
        {"connect", nullptr, IDC_BTN_CONNECT, EncodeRequest(CMD_CONNECT), nullptr},
        {"disconnect", nullptr, IDC_BTN_DISCONNECT, EncodeRequest(CMD_DISCONNECT), nullptr},
        {"download empties the list first", [](CDRQDlg &dlg, QWidget *) { listRecords(dlg, 4, {1}); }, IDC_BTN_DOWNLOAD,
         EncodeRequest(CMD_DOWNLOAD),
         [](CDRQDlg &dlg) {
             EXPECT_EQ(dlg.m_list.GetItemCount(), 0);
             EXPECT_EQ(dlg.m_recordCount, 0);
         }},
        DeleteSelectedCase("delete the third row", 5, {2}, 0x00, 0x03),
        DeleteSelectedCase("delete with rows 1 and 3 selected", 5, {3, 1}, 0x00, 0x02),
        DeleteSelectedCase("delete row 299", 300, {299}, 0x01, 0x2C),
        ConfirmedCase("delete all", IDC_BTN_DELETE_ALL, CMD_DELETE_ALL, "DELETE ALL DATA?"),
        ConfirmedCase("factory reset", IDC_BTN_FACTORY_RESET, CMD_FACTORY_RESET, "RESET THE INSTRUMENT?"),
        TimeSetCase("24", "5", "9", "13", "7", {0x18, 0x05, 0x09, 0x0D, 0x07}),
        TimeSetCase("", "", "", "", "", {0, 0, 0, 0, 0}),
        TimeSetCase("99", "13", "32", "25", "61", {99, 13, 32, 25, 61}), // no range checks
        YearCase("2024", 0xE8),
        YearCase("-1", 0xFF),
        YearCase(" 7", 0x07),
        YearCase("7h", 0x07),
        YearCase("0x10", 0x00),
        YearCase("+12", 0x0C),
        YearCase("-256", 0x00),
        YearCase("abc", 0x00),
        // Beyond 32 bits the value reads as 4294967295, whichever the sign.
        YearCase("4294967295", 0xFF),
        YearCase("4294967296", 0xFF),
        YearCase("-4294967297", 0xFF),
        YearCase("99999999999999999999999", 0xFF),
        CalibrateCase("-10.5", {0x00, 0x00, 0x28, 0xC1}),
        CalibrateCase("", {0x00, 0x00, 0x00, 0x00}),
        CalibrateCase("1e39", {0x00, 0x00, 0x80, 0x7F}),
        CalibrateCase("-1e39", {0x00, 0x00, 0x80, 0xFF}),
        CalibrateCase("1", {0x00, 0x00, 0x80, 0x3F}),
        CalibrateCase("dBm", {0x00, 0x00, 0x00, 0x00}),
        CalibrateCase("-3.5dBm", {0x00, 0x00, 0x60, 0xC0}),
    };

    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        // An ASSERT here only returns from the lambda, so a failed open skips every case.
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
        for (const FrameCase &c : cases) {
            SCOPED_TRACE(c.name);
            if (c.prepare)
                c.prepare(dlg, window);
            // Boxes are cleared after prepare so that only those raised by the click are checked.
            win32::ClearShownMessageBoxes();
            const auto frame = clickAndReceive(window, c.button);
            ASSERT_TRUE(frame.has_value()) << "no frame";
            EXPECT_EQ(*frame, Frame(c.expected));
            if (c.check)
                c.check(dlg);
            else
                EXPECT_TRUE(win32::ShownMessageBoxes().empty());
        }
        EXPECT_EQ(meter.Requests().size(), cases.size());
        // Each request is expected to reach the meter as ten bytes, so the byte count is ten times
        // the number of cases.
        EXPECT_EQ(meter.Received().size(), 10 * cases.size());
        dlg.EndDialog(IDOK);
    });
}

TEST_F(RequestsTest, WithThePortClosedEachButtonShowsTheGuardOfItsLanguageAfterItsConfirmation)
{
    struct Case {
        int language;
        const char *guard; // nullptr: no text for the code
        const char *confirmDeleteAll;
        const char *confirmReset;
    };
    const Case cases[] = {
        {0, "COM IS NOT OPEN!", "DELETE ALL DATA?", "RESET THE INSTRUMENT?"},
        {1, "串口没有打开，请打开串口", "确认删除全部?", "确认恢复工厂设定?"},
        {2, "PORTA SERIALE NON APERTA!", "CANCELLA DATI?", "AZZERA STRUMENTO?"},
        {5, nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        writeLanguage(c.language);
        runProgram([&](CDRQDlg &dlg, QWidget *window) {
            // A listed, selected record makes Delete get as far as the port test, which it skips
            // when there are no records or no selection.
            listRecords(dlg, 3, {0});
            std::vector<Box> guard;
            if (c.guard)
                guard.push_back({c.guard, "VXL", MB_OK | MB_ICONEXCLAMATION});
            const auto confirmed = [&](const char *question) {
                std::vector<Box> boxes;
                if (question) // the port is tested only after OK
                    boxes = {{question, "VXL", MB_OKCANCEL}, guard.at(0)};
                return boxes;
            };
            const std::pair<int, std::vector<Box>> buttons[] = {
                {IDC_BTN_CONNECT, guard},
                {IDC_BTN_DISCONNECT, guard},
                {IDC_BTN_DOWNLOAD, guard},
                {IDC_BTN_DELETE, guard},
                {IDC_BTN_DELETE_ALL, confirmed(c.confirmDeleteAll)},
                {IDC_BTN_TIME_SET, guard},
                {IDC_BTN_CALIBRATE, guard},
                {IDC_BTN_FACTORY_RESET, confirmed(c.confirmReset)},
            };
            for (const auto &[button, boxes] : buttons) {
                SCOPED_TRACE(button);
                win32::ClearShownMessageBoxes();
                Click(window, button);
                EXPECT_EQ(ShownBoxes(), boxes);
            }
            // Download with the port closed has left the rows alone.
            EXPECT_EQ(dlg.m_list.GetItemCount(), 3);
            EXPECT_EQ(dlg.m_recordCount, 3);
            dlg.EndDialog(IDOK);
        });
        // The port was never opened in any language, so not one byte may reach the meter across
        // the whole loop.
        EXPECT_TRUE(meter.Received().empty());
    }
}

TEST_F(RequestsTest, DisconnectStopsThePollBeforeItsGuard)
{
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        // The flag is forced on so that the test can see whether Disconnect clears it before the
        // guard box opens.
        dlg.m_connected = 1;
        std::optional<int> connectedDuringBox;
        guitest::AnswerBoxes([&](const win32::MessageBoxRequest &) {
            // The flag is read while the box is open; the expected 0 means the poll was stopped
            // before the guard box appeared.
            connectedDuringBox = dlg.m_connected;
            return std::optional<int>(IDOK);
        });
        Click(window, IDC_BTN_DISCONNECT);
        EXPECT_EQ(connectedDuringBox, 0);
        EXPECT_EQ(ShownBoxes(), (std::vector<Box>{{"COM IS NOT OPEN!", "VXL", MB_OK | MB_ICONEXCLAMATION}}));
        dlg.EndDialog(IDOK);
    });
}

TEST_F(RequestsTest, DeleteSelectedWithoutRecordsOrWithoutASelectionDoesNotEvenTestThePort)
{
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        listRecords(dlg, 3, {1});
        // A selection but no records comes first, then records with no selection; neither may show
        // a box.
        dlg.m_recordCount = 0;
        Click(window, IDC_BTN_DELETE);
        listRecords(dlg, 3, {});
        Click(window, IDC_BTN_DELETE);
        EXPECT_TRUE(win32::ShownMessageBoxes().empty());
        dlg.EndDialog(IDOK);
    });
}

TEST_F(RequestsTest, CancelledConfirmationsAndALanguageOutsideTheTableSendNothing)
{
    struct Case {
        int language;
        int answer;
        size_t boxes;
    };
    // With language 0 and Cancel, both confirmations show and nothing is sent. With language 5 and
    // OK, no box shows and nothing is sent.
    for (const Case c : {Case{0, IDCANCEL, 2}, Case{5, IDOK, 0}}) {
        SCOPED_TRACE(c.language);
        writeLanguage(c.language);
        // A fresh meter relinked on COM3 starts with no requests, so anything the confirmations
        // sent would show before the connect frame.
        testsupport::FakeMeter fresh;
        devices.Link(3, fresh.DevicePath());
        runProgram([&](CDRQDlg &dlg, QWidget *window) {
            ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM3"));
            win32::ClearShownMessageBoxes();
            // The answer is set after the port is open, so it applies only to the two
            // confirmations.
            guitest::AnswerBoxes(c.answer);
            Click(window, IDC_BTN_DELETE_ALL);
            Click(window, IDC_BTN_FACTORY_RESET);
            EXPECT_EQ(win32::ShownMessageBoxes().size(), c.boxes);
            // The next request is the first frame the meter sees.
            Click(window, IDC_BTN_CONNECT);
            ASSERT_TRUE(guitest::WaitFor([&] { return !fresh.Requests().empty(); }));
            // Only the connect frame may be present; any frame from delete-all or factory reset
            // would come before it.
            EXPECT_EQ(fresh.Requests(), std::vector<RequestFrame>{Frame(EncodeRequest(CMD_CONNECT))});
            EXPECT_EQ(win32::ShownMessageBoxes().size(), c.boxes);
            dlg.EndDialog(IDOK);
        });
    }
}

} // namespace
