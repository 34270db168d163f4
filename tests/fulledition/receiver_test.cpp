// The reply receiver of the full edition: the meter's bytes handed to the
// dialog one by one, as the serial worker does, against the boxes, the link
// icon, the connected flag and the record list.
#include "dialogbytes.h"
#include "vxlprogramtest.h"

#include "cellsteps.h"
#include "devicemapfolder.h"
#include "fakemeter.h"
#include "meter_model.h"
#include "portsteps.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace {

using dialogbytes::Feed;
using dialogbytes::Join;
using dialogbytes::Row;
using testsupport::Bytes;
using testsupport::EncodeAck;
using testsupport::EncodeStoredRecord;
using testsupport::MeterRecord;

// Each test gets a settings file with twenty wavelengths, and each test script runs inside the
// live program through run(), which ends the dialog once the script returns.
class ReceiverTest : public ProgramTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so the settings below are written where that setup
        // left the program's files.
        ProgramTest::SetUp();
        // wave1..wave20, with wave6=1550 and wave20=1310; nothing after.
        std::string settings = "[Section]\n";
        for (int k = 1; k <= 20; ++k) {
            // Wavelength k is 800 + k except wave6 = 1550 and wave20 = 1310, so k = 1 gives 801.
            // The tests show a record's wave index i as wave(i + 1): index 0 shows "801" and index
            // 5 shows "1550". Index 20 has no entry and shows "0".
            const int wave = k == 6 ? 1550 : k == 20 ? 1310 : 800 + k;
            settings += "wave" + std::to_string(k) + "=" + std::to_string(wave) + "\n";
        }
        // The settings are written in SetUp, before runProgram starts the dialog.
        writeSettings(settings);
    }

    // Runs the program; the live-reading timer is stopped so that no tick
    // queues a poll on a port that was never opened.
    void run(std::function<void(CDRQDlg &)> script)
    {
        // The script is captured by value, so the lambda stays valid for as long as runProgram
        // holds it. The window argument is not needed here.
        runProgram([script](CDRQDlg &dlg, QWidget *) {
            dlg.KillTimer(LIVE_TIMER_ID);
            script(dlg);
            // Ending the dialog after the script lets runProgram return; a script that asserts and
            // returns early still reaches this.
            dlg.EndDialog(IDOK);
        });
    }
};

// Only the number is set; the other fields keep MeterRecord's defaults. The tests expect such a
// record to show "2024-01-01  00:00  ", "801" and "-10.00dBm".
MeterRecord record(int number)
{
    MeterRecord r;
    r.number = number;
    return r;
}

// One message box as the answer hook saw it, with the dialog's state taken at the moment the box
// was asked for.
struct BoxSeen {
    std::string text;
    std::string caption;
    // The box's type flags; the tests compare them only to MB_OK.
    UINT type;
    // The dialog's state while the box was open.
    int icon;
    // The icon, flag and row count are compared with the state set before the frame was fed, which
    // proves the box comes before any change.
    int connected;
    int rows;
};

// One acknowledgement: the state set up before feeding, the frame, the box it should raise, and
// the state expected once it is handled.
struct AckCase {
    const char *name;
    int language;
    BYTE connectedBefore;
    int iconBefore;
    Bytes frame;
    // Only text and caption are compared; the other fields that box() leaves at zero are ignored.
    std::optional<BoxSeen> box; // text and caption only
    int icon;
    int connected;
    // Rows expected afterwards; 0 means the acknowledgement emptied the list.
    int rows; // the list held two records before
};

TEST_F(ReceiverTest, AcknowledgementsShowTheirBoxFirstAndChangeIconFlagAndListOnlyAfterIt)
{
    const Bytes connect = testsupport::EncodeConnectAck();
    // A connect acknowledgement with other payload bytes than the standard one. The table below
    // expects it to raise no box, leave the icon unlinked and leave the flag at 0.
    const Bytes connectWithout5 = EncodeAck(CMD_CONNECT, {1, 1, 0, 1, 0, 0, 0, 0, 0, 0});
    // Builds an expected box from text and caption; the zeroed type and state fields are never
    // read.
    auto box = [](const char *text, const char *caption) { return BoxSeen{text, caption, 0, 0, 0, 0}; };
    const int linked = IDI_LINKED;
    const int unlinked = IDI_UNLINKED;
    // Disconnect changes only the icon and leaves the flag at 1. Delete-all empties the list.
    // Language 3 shows no box but still changes the state, and calibrate, factory reset and
    // unknown codes change nothing.
    const std::vector<AckCase> cases = {
        {"connect", 0, 0, unlinked, connect, box("CONNECT SUCESS!", "VXL"), linked, 1, 2},
        {"connect, byte 5 not 1", 0, 0, unlinked, connectWithout5, std::nullopt, unlinked, 0, 2},
        {"connect, Italian", 2, 0, unlinked, connect, box("CONNESSIONE  RIUSCITA!", "VXL"), linked, 1, 2},
        {"disconnect keeps the flag", 0, 1, linked, EncodeAck(CMD_DISCONNECT), box("CUT SUCESS!", "VXL"), unlinked, 1,
         2},
        {"time set", 2, 0, unlinked, EncodeAck(CMD_SET_TIME), box("IMPOSTAZIONE RIUSCITA!", "VXL"), unlinked, 0, 2},
        {"reset done", 1, 0, unlinked, EncodeAck(REPLY_RESET_DONE), box("恢复出厂设定成功!", "VXL"), unlinked, 0, 2},
        {"delete all, Chinese", 1, 0, unlinked, EncodeAck(CMD_DELETE_ALL), box("删除全部成功!", "DRQ"), unlinked, 0, 0},
        {"delete all, English", 0, 0, unlinked, EncodeAck(CMD_DELETE_ALL), box("DELETE ALL SUCESS!", "VXL"), unlinked,
         0, 0},
        {"download complete", 0, 0, unlinked, EncodeAck(CMD_DOWNLOAD), box("DOWNLOAD SUCESS!", "VXL"), unlinked, 0, 2},
        {"wave switched", 1, 0, unlinked, EncodeAck(CMD_WAVE_SWITCH), box("切换成功!", "VXL"), unlinked, 0, 2},
        {"calibrate: not acknowledged", 0, 0, unlinked, EncodeAck(CMD_CALIBRATE), std::nullopt, unlinked, 0, 2},
        {"factory reset: not acknowledged", 0, 0, unlinked, EncodeAck(CMD_FACTORY_RESET), std::nullopt, unlinked, 0, 2},
        {"unknown code", 0, 0, unlinked, EncodeAck(0x55), std::nullopt, unlinked, 0, 2},
        {"connect, no language", 3, 0, unlinked, connect, std::nullopt, linked, 1, 2},
        {"delete all, no language", 3, 0, unlinked, EncodeAck(CMD_DELETE_ALL), std::nullopt, unlinked, 0, 0},
    };

    run([&](CDRQDlg &dlg) {
        std::vector<BoxSeen> seen;
        // Every box is recorded together with the dialog's state at that moment and answered with
        // IDOK, so feeding never waits on a user.
        guitest::AnswerBoxes([&](const win32::MessageBoxRequest &request) -> std::optional<int> {
            seen.push_back({request.text, request.caption, request.type, IconId(dlg.m_linkIcon), dlg.m_connected,
                            dlg.m_list.GetItemCount()});
            return IDOK;
        });
        for (const AckCase &c : cases) {
            // Each case starts from a list of exactly two rows, built by feeding two stored
            // records as a download would.
            dlg.m_list.DeleteAllItems();
            Feed(dlg, Join({EncodeStoredRecord(record(1)), EncodeStoredRecord(record(2))}));
            // The language field is a signed char, so the int from the table is narrowed.
            dlg.m_language = static_cast<signed char>(c.language);
            dlg.m_connected = c.connectedBefore;
            // The icon is set through the dialog's own handles, so IconId can later map it back to
            // IDI_LINKED or IDI_UNLINKED.
            dlg.m_linkIcon.SetIcon(c.iconBefore == IDI_LINKED ? dlg.m_hIconLinked : dlg.m_hIconUnlinked);
            // Cleared after the two records are fed, so only a box raised by the acknowledgement
            // itself is counted.
            seen.clear();

            Feed(dlg, c.frame);

            if (c.box) {
                ASSERT_EQ(seen.size(), 1u) << c.name;
                EXPECT_EQ(seen[0].text, c.box->text) << c.name;
                EXPECT_EQ(seen[0].caption, c.box->caption) << c.name;
                EXPECT_EQ(seen[0].type, MB_OK) << c.name;
                EXPECT_EQ(seen[0].icon, c.iconBefore) << c.name;
                EXPECT_EQ(seen[0].connected, c.connectedBefore) << c.name;
                EXPECT_EQ(seen[0].rows, 2) << c.name;
            } else {
                EXPECT_TRUE(seen.empty()) << c.name;
            }
            EXPECT_EQ(IconId(dlg.m_linkIcon), c.icon) << c.name;
            EXPECT_EQ(dlg.m_connected, c.connected) << c.name;
            EXPECT_EQ(dlg.m_list.GetItemCount(), c.rows) << c.name;
            // The record count is expected to follow the row count, so delete-all must reset it to
            // 0 as well.
            EXPECT_EQ(dlg.m_recordCount, c.rows) << c.name;
        }
        const auto shown = win32::ShownMessageBoxes();
        ASSERT_FALSE(shown.empty());
        // Boxes are owned by the dialog window.
        EXPECT_EQ(shown.back().owner, dlg.m_hWnd);
    });
}

TEST_F(ReceiverTest, FramesRunFromAStartByteToTheFirstEndByteFromTheFourteenthByteOn)
{
    run([&](CDRQDlg &dlg) {
        guitest::AnswerBoxes(IDOK);
        // Bytes before a start byte are dropped; inside the frame, end bytes
        // at offsets 1 to 12 and start bytes are data.
        Feed(dlg, {0x11, FRAME_END, 0x22});
        // Thirteen bytes, offsets 0 to 12: the end byte at offset 7, the start byte at offset 8
        // and the end byte at offset 12 all count as data, so the frame stays open.
        Feed(dlg, {FRAME_START, REPLY_TAG, CMD_CONNECT, 1, 1, 1, 1, FRAME_END, FRAME_START, 0, 0, 0, FRAME_END});
        EXPECT_TRUE(win32::ShownMessageBoxes().empty());
        EXPECT_EQ(dlg.m_inFrame, 1);
        // This end byte sits at offset 13, the fourteenth byte, and closes the frame, which is
        // then read as a connect acknowledgement.
        Feed(dlg, {FRAME_END});
        ASSERT_EQ(win32::ShownMessageBoxes().size(), 1u);
        EXPECT_EQ(win32::ShownMessageBoxes()[0].text, "CONNECT SUCESS!");
        EXPECT_EQ(dlg.m_connected, 1);

        // A reply that reaches the buffer's 40 bytes without an end byte is
        // dropped; the next frame is read as it stands.
        Bytes runaway(40, 0x00);
        // Forty bytes that begin a reply but hold no end byte; the zero filler contains no end
        // byte either.
        runaway[0] = FRAME_START;
        runaway[1] = REPLY_TAG;
        Feed(dlg, runaway);
        // The next frame starts cleanly, so record 1 becomes the only row.
        Feed(dlg, EncodeStoredRecord(record(1)));
        ASSERT_EQ(dlg.m_list.GetItemCount(), 1);
        EXPECT_EQ(Row(dlg.m_list, 0)[0], "1");
        EXPECT_EQ(Row(dlg.m_list, 0)[1], "2024-01-01  00:00  ");
    });
}

// The date is {year, month, day, hour, minute}. The tests expect the year shown as "20" and then
// two digits, so 18 shows "2018", 5 shows "2005" and 123 shows "20123".
MeterRecord make(int number, BYTE waveIndex, float power, std::array<BYTE, 5> when, BYTE flag, float reference)
{
    MeterRecord r;
    r.number = number;
    r.waveIndex = waveIndex;
    r.power = power;
    r.year = when[0];
    r.month = when[1];
    r.day = when[2];
    r.hour = when[3];
    r.minute = when[4];
    r.referenceFlag = flag;
    r.reference = reference;
    return r;
}

using Cells = std::vector<std::string>;

struct StreamCase {
    const char *name;
    Bytes stream;
    std::vector<Cells> rows;
};

// The start of a reply that never ends: 0xAA 0xEE and filler, `length` bytes.
Bytes runawayReply(size_t length)
{
    // The 0x11 filler holds neither a start byte nor an end byte, so only the length decides when
    // the receiver gives up.
    Bytes junk(length, 0x11);
    junk[0] = FRAME_START;
    junk[1] = REPLY_TAG;
    return junk;
}

TEST_F(ReceiverTest, EveryRecordBetweenJunkAndGarbledFramesBecomesItsOwnRowOnce)
{
    // -23.40 dBm is 33 33 BB C1: its end byte is data.
    MeterRecord refMinus2340 = make(1, 5, -30.0f, {24, 5, 17, 0, 1}, 1, -23.4f);
    // A reference flag equal to the end byte: the flag is data, and a nonzero flag shows the
    // reference.
    MeterRecord flagBB = make(2, 0, -12.5f, {24, 5, 17, 0, 2}, FRAME_END, -3.0f);
    // The last dB cell is the reading minus the reference: -30.00 - (-23.40) = -6.60.
    const Cells row1 = {"1", "2024-05-17  00:01  ", "1550", "-23.40dBm", "-30.00dBm", "-6.60dB", ""};
    // -12.50 - (-3.00) = -9.50.
    const Cells row2 = {"2", "2024-05-17  00:02  ", "801", "-3.00dBm", "-12.50dBm", "-9.50dB", ""};
    const Cells plain1 = {"1", "2024-01-01  00:00  ", "801", "", "-10.00dBm", "", ""};
    Bytes garbled = EncodeStoredRecord(flagBB);
    // Byte 18 is the one the case name calls offset 18; with it cleared, this copy is expected to
    // yield no row while the record that follows it is still listed.
    garbled[18] = 0x00;
    // Record 2 again, with flag 0: the row it takes over loses its reference and dB cells.
    MeterRecord second2 = make(2, 19, -7.0f, {24, 5, 17, 0, 3}, 0, 0.0f);
    const Cells row2Again = {"2", "2024-05-17  00:03  ", "1310.5", "", "-7.00dBm", "", ""};
    const Bytes r1 = EncodeStoredRecord(refMinus2340);
    const Bytes r2 = EncodeStoredRecord(flagBB);
    const Bytes p1 = EncodeStoredRecord(record(1));

    // Junk lengths of 37 to 45 bytes lie around the 40-byte buffer, and each case still expects
    // the record after the junk to be read whole.
    const std::vector<StreamCase> cases = {
        {"reference -23.40 dBm, then a reference flag 0xBB", Join({r1, r2}), {row1, row2}},
        {"37 bytes of junk", Join({runawayReply(37), p1}), {plain1}},
        {"38 bytes of junk", Join({runawayReply(38), p1}), {plain1}},
        {"39 bytes of junk", Join({runawayReply(39), p1}), {plain1}},
        {"45 bytes of junk", Join({runawayReply(45), p1}), {plain1}},
        {"offset 18 not 0xBB, then a good record", Join({r1, garbled, r2}), {row1, row2}},
        {"a stray start byte before a download", Join({{FRAME_START}, r1, r2}), {row1, row2}},
        // Record 2 again, as a second download request brings it: it takes
        // its row over, reference cells included.
        {"a record sent again", Join({r1, r2, EncodeStoredRecord(second2)}), {row1, row2Again}},
        {"the rest of one download, then the next", Join({r2, r1, r2}), {row1, row2}},
    };
    run([&](CDRQDlg &dlg) {
        for (const StreamCase &c : cases) {
            dlg.m_list.DeleteAllItems();
            // The count is reset with the list, because both are expected to be rebuilt by the
            // stream alone.
            dlg.m_recordCount = 0;
            Feed(dlg, c.stream);
            std::vector<Cells> rows;
            for (int k = 0; k < dlg.m_list.GetItemCount(); ++k)
                rows.push_back(Row(dlg.m_list, k));
            EXPECT_EQ(rows, c.rows) << c.name;
            // The count follows the number of the last row shown, not how many frames arrived.
            EXPECT_EQ(dlg.m_recordCount, std::stoi(c.rows.back()[0])) << c.name;
            // No frame may be left open after a whole stream, or the next case would start inside
            // it.
            EXPECT_EQ(dlg.m_inFrame, 0) << c.name;
        }
        EXPECT_TRUE(win32::ShownMessageBoxes().empty());
    });
}

// A record of a download pass: pass 1 is measured at minute 1, pass 2 at
// minute 2, so that a row tells which pass wrote it.
struct Listed {
    int number;
    BYTE pass;
};

// Joins stored-record frames; each one's minute is its pass number, and its other fields are the
// same for every record.
Bytes Passes(const std::vector<Listed> &records)
{
    Bytes stream;
    for (const Listed &r : records) {
        const Bytes frame = EncodeStoredRecord(make(r.number, 0, -10.0f, {24, 1, 1, 0, r.pass}, 0, 0.0f));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

Cells ListedRow(const std::string &shown, BYTE pass)
{
    // The minute is written as "0" and the pass number, which fits passes 1 to 9.
    return {shown, "2024-01-01  00:0" + std::to_string(pass) + "  ", "801", "", "-10.00dBm", "", ""};
}

std::vector<Cells> Rows(const CEditListCtrl &list)
{
    std::vector<Cells> rows;
    for (int k = 0; k < list.GetItemCount(); ++k)
        rows.push_back(Row(list, k));
    return rows;
}

struct ShownCase {
    const char *name;
    std::vector<Listed> stream;
    std::vector<Listed> rows;
};

// A record whose number is already shown in some row rewrites that row. A number shown nowhere
// goes in the row at position number - 1, or last if the list is shorter than that.
TEST_F(ReceiverTest, ARecordWhoseNumberAnyRowShowsTakesThatRowOver)
{
    // The meter's answer twice over, as two download requests both answered
    // bring it; the numbers have gaps, so records after a gap sit above the
    // row their number names.
    auto twice = [](const std::vector<int> &numbers) {
        std::vector<Listed> stream;
        for (int pass : {1, 2}) {
            for (int n : numbers)
                stream.push_back({n, static_cast<BYTE>(pass)});
        }
        return stream;
    };
    auto secondPass = [](const std::vector<int> &numbers) {
        std::vector<Listed> rows;
        for (int n : numbers)
            rows.push_back({n, 2});
        return rows;
    };
    // In the third case the list is empty, so 3 and then 2 go last. 1 goes into row 0 and pushes
    // them down, and the later 2 finds "2" shown in row 2 and rewrites it.
    const std::vector<ShownCase> cases = {
        {"3, 4, 5 twice", twice({3, 4, 5}), secondPass({3, 4, 5})},
        {"1, 2, 3, 5, 6, 7, 9, 10 twice", twice({1, 2, 3, 5, 6, 7, 9, 10}), secondPass({1, 2, 3, 5, 6, 7, 9, 10})},
        // 3 and 2 land in the rows the list has; 1 then goes above them, and
        // 2 is two rows below the row its number names.
        {"3, 2, 1, then 2 again", {{3, 1}, {2, 1}, {1, 1}, {2, 2}}, {{1, 1}, {3, 1}, {2, 2}}},
        // A new number still goes where its number names, or last.
        {"3, 4, 5, then 1 and 7", {{3, 1}, {4, 1}, {5, 1}, {1, 2}, {7, 2}}, {{1, 2}, {3, 1}, {4, 1}, {5, 1}, {7, 2}}},
    };
    run([&](CDRQDlg &dlg) {
        for (const ShownCase &c : cases) {
            dlg.m_list.DeleteAllItems();
            dlg.m_recordCount = 0;
            Feed(dlg, Passes(c.stream));
            std::vector<Cells> expected;
            for (const Listed &r : c.rows)
                expected.push_back(ListedRow(std::to_string(r.number), r.pass));
            EXPECT_EQ(Rows(dlg.m_list), expected) << c.name;
            // The count follows the last record's number, so in the third case it is 2 although
            // three rows are shown.
            EXPECT_EQ(dlg.m_recordCount, c.stream.back().number) << c.name;
        }
    });
}

TEST_F(ReceiverTest, ANumberTheUserTypedIsTheNumberItsRowShows)
{
    run([&](CDRQDlg &dlg) {
        Feed(dlg, Passes({{1, 1}, {2, 1}, {3, 1}, {5, 1}}));
        // Row 1, which showed "2", now shows "7"; row 3, which showed "5", now shows "A-5".
        cellsteps::EditCell(dlg.m_list, 1, 0, "7");
        cellsteps::EditCell(dlg.m_list, 3, 0, "A-5");
        // Stops here if an edit helper failed, since the feed below depends on both edits.
        ASSERT_FALSE(HasFatalFailure());

        // 7 is shown in the row the user renumbered; 5 and 2 are shown
        // nowhere now, and go where a new number goes.
        Feed(dlg, Passes({{7, 2}, {5, 2}, {2, 2}}));
        EXPECT_EQ(Rows(dlg.m_list), (std::vector<Cells>{ListedRow("1", 1), ListedRow("2", 2), ListedRow("7", 2),
                                                        ListedRow("3", 1), ListedRow("A-5", 1), ListedRow("5", 2)}));
    });
}

// One stored record and the seven cells its row should show.
struct RecordCase {
    const char *name;
    MeterRecord record;
    std::vector<std::string> row;
};

TEST_F(ReceiverTest, StoredRecordsBecomeRowsOfSevenCells)
{
    // A flag of 7 shows the reference like a flag of 1, and -10.50 - (-3.25) = -7.25. Wave indexes
    // 20 and 250 have no wavelength, so both show "0".
    const std::vector<RecordCase> cases = {
        {"wave6, reference set",
         make(1, 5, -10.5f, {18, 9, 20, 14, 5}, 1, -3.25f),
         {"1", "2018-09-20  14:05  ", "1550", "-3.25dBm", "-10.50dBm", "-7.25dB", ""}},
        {"index 19 and a three-digit year",
         make(2, 19, -20.25f, {123, 12, 31, 23, 59}, 0, -3.0f),
         {"2", "20123-12-31  23:59  ", "1310.5", "", "-20.25dBm", "", ""}},
        {"single-digit fields",
         make(3, 0, 1.0f, {5, 1, 2, 3, 4}, 7, 1.0f),
         {"3", "2005-01-02  03:04  ", "801", "1.00dBm", "1.00dBm", "0.00dB", ""}},
        {"no wavelength configured",
         make(4, 20, -5.0f, {18, 9, 20, 14, 5}, 0, 0.0f),
         {"4", "2018-09-20  14:05  ", "0", "", "-5.00dBm", "", ""}},
        {"index past the table",
         make(5, 250, -5.0f, {18, 9, 20, 14, 5}, 0, 0.0f),
         {"5", "2018-09-20  14:05  ", "0", "", "-5.00dBm", "", ""}},
    };
    run([&](CDRQDlg &dlg) {
        for (size_t k = 0; k < cases.size(); ++k) {
            Feed(dlg, EncodeStoredRecord(cases[k].record));
            EXPECT_EQ(Row(dlg.m_list, static_cast<int>(k)), cases[k].row) << cases[k].name;
            EXPECT_EQ(dlg.m_recordCount, cases[k].record.number) << cases[k].name;
            // The dialog keeps the last record's reference even when its flag hides the reference
            // cells, as the second case (flag 0, reference -3.0) shows.
            EXPECT_EQ(dlg.m_reference, cases[k].record.reference) << cases[k].name;
        }
        EXPECT_EQ(dlg.m_list.GetItemCount(), 5);
        EXPECT_TRUE(win32::ShownMessageBoxes().empty());
    });
}

TEST_F(ReceiverTest, ADownloadTellsTheListsReadersOfEachRowNotOfEachCell)
{
    run([&](CDRQDlg &dlg) {
        // What the list's view, and through it assistive technology, hears.
        QAbstractItemModel *model = dlg.m_list.View()->model();
        int inserted = 0;
        int changes = 0;
        // Which of the 100 rows and 7 columns some dataChanged signal has covered.
        std::vector<std::vector<bool>> told(100, std::vector<bool>(7, false));
        const auto rowsInserted = [&](const QModelIndex &, int first, int last) { inserted += last - first + 1; };
        const auto dataChanged = [&](const QModelIndex &from, const QModelIndex &to) {
            ++changes;
            for (int row = from.row(); row <= to.row(); ++row) {
                for (int column = from.column(); column <= to.column(); ++column)
                    told.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)) = true;
            }
        };
        // The connections use this object as their context, so they end when it goes out of scope,
        // before the counters they write to.
        QObject listening; // the connections go with the counts
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &listening, rowsInserted);
        QObject::connect(model, &QAbstractItemModel::dataChanged, &listening, dataChanged);
        Bytes download;
        for (int number = 1; number <= 100; ++number) {
            const Bytes frame = EncodeStoredRecord(make(number, 5, -10.5f, {18, 9, 20, 14, 5}, 1, -3.25f));
            download.insert(download.end(), frame.begin(), frame.end());
        }
        Feed(dlg, download);

        // Every text set after its row came is told, at most once per row.
        const auto allTold = [&] {
            for (const auto &row : told) {
                for (int column = 1; column < 7; ++column) {
                    if (!row[static_cast<size_t>(column)])
                        return false;
                }
            }
            return true;
        };
        // Polls until every row's cells have been covered.
        EXPECT_TRUE(guitest::WaitFor(allTold));
        EXPECT_EQ(inserted, 100);
        // No more change signals than inserted rows: a row's cells are announced together.
        EXPECT_LE(changes, inserted);
        EXPECT_EQ(Row(dlg.m_list, 99), (std::vector<std::string>{"100", "2018-09-20  14:05  ", "1550", "-3.25dBm",
                                                                 "-10.50dBm", "-7.25dB", ""}));
    });
}

TEST_F(ReceiverTest, RecordsBeyondTheListsEndKeepTheirCellsAndRecordZeroIsDropped)
{
    run([&](CDRQDlg &dlg) {
        Feed(dlg, Join({EncodeStoredRecord(record(1)), EncodeStoredRecord(record(2))}));

        // Number bytes 01 02: record 258 asks for row 257 of a list of two.
        MeterRecord far = make(258, 5, -10.5f, {18, 9, 20, 14, 5}, 1, -3.25f);
        Bytes frame = EncodeStoredRecord(far);
        // The number is stored in bytes 1 and 2, high byte first: 0x01 * 256 + 0x02 = 258.
        ASSERT_EQ(frame[1], 0x01);
        ASSERT_EQ(frame[2], 0x02);
        Feed(dlg, frame);
        EXPECT_EQ(dlg.m_recordCount, 258);
        // Position 257 does not exist in a two-row list, so the record goes last, as the third
        // row.
        ASSERT_EQ(dlg.m_list.GetItemCount(), 3);
        EXPECT_EQ(Row(dlg.m_list, 2), (std::vector<std::string>{"258", "2018-09-20  14:05  ", "1550", "-3.25dBm",
                                                                "-10.50dBm", "-7.25dB", ""}));

        // Record 0 has no row; the list and the count stay as they were.
        Feed(dlg, EncodeStoredRecord(make(0, 5, -1.0f, {18, 9, 20, 14, 5}, 1, -2.0f)));
        EXPECT_EQ(dlg.m_list.GetItemCount(), 3);
        EXPECT_EQ(dlg.m_recordCount, 258);
        EXPECT_EQ(Row(dlg.m_list, 0)[0], "1");
    });
}

TEST_F(ReceiverTest, ADeleteOneAcknowledgementEmptiesTheListAndDownloadsAgain)
{
    testsupport::DeviceMapFolder devices;
    testsupport::FakeMeter meter;
    devices.Link(4, meter.DevicePath());
    run([&](CDRQDlg &dlg) {
        // The port is opened directly on COM4 at 9600 baud, no parity, 8 data bits and 1 stop bit,
        // and the worker is started so that the dialog can send to the meter.
        ASSERT_TRUE(dlg.m_port.OpenPort(&dlg, 4, 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512));
        dlg.m_port.StartWorker();
        Feed(dlg, Join({EncodeStoredRecord(record(1)), EncodeStoredRecord(record(2))}));

        // The delete-one acknowledgement raises no box, clears the list and count, and sends a
        // fresh download request.
        Feed(dlg, EncodeAck(CMD_DELETE_ONE));

        EXPECT_TRUE(win32::ShownMessageBoxes().empty());
        EXPECT_EQ(dlg.m_list.GetItemCount(), 0);
        EXPECT_EQ(dlg.m_recordCount, 0);
        // Waits for the ten bytes that the next line compares with a download request.
        ASSERT_TRUE(meter.WaitForReceived(10));
        EXPECT_EQ(meter.Received(), testsupport::EncodeRequest(CMD_DOWNLOAD));
    });
}

// The ten bytes of a record that a close cuts short, and three records to
// download after the port is open again. The cut record's year byte is 0xAA
// and the first downloaded record's reference is -23.40 dBm (33 33 BB C1):
// continued, the cut frame would start again at that 0xAA, and the
// reference's 0xBB would end a frame made of both records' bytes.
Bytes cutRecord()
{
    // Only the first ten bytes of record 9 are kept, so a frame is left open when the port closes.
    const Bytes whole = EncodeStoredRecord(make(9, 0, -10.0f, {0xAA, 5, 17, 0, 9}, 0, 0.0f));
    return Bytes(whole.begin(), whole.begin() + 10);
}

std::vector<MeterRecord> threeToDownload()
{
    return {make(1, 5, -30.0f, {24, 5, 17, 0, 1}, 1, -23.4f), make(2, 0, -12.5f, {24, 5, 17, 0, 2}, 0, 0.0f),
            make(3, 19, -1.0f, {24, 5, 17, 0, 3}, 1, -3.0f)};
}

TEST_F(ReceiverTest, AFrameCutShortByClosingThePortDoesNotSpoilTheNextDownload)
{
    testsupport::DeviceMapFolder devices;
    portsteps::HideMachinePorts(devices);
    testsupport::FakeMeter meter;
    testsupport::MeterModel model;
    model.records = threeToDownload();
    testsupport::AnswerWith(meter, model);
    devices.Link(4, meter.DevicePath());
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        dlg.KillTimer(LIVE_TIMER_ID);
        guitest::AnswerBoxes(IDOK);
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM4"));
        meter.Send(cutRecord());
        // Waits until the dialog has taken all ten bytes, so the close really cuts a frame short.
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_rxCount == 10; }));
        ASSERT_TRUE(portsteps::ClosePort(window, dlg.m_port));

        // After a clean close, a single click opens the port again.
        portsteps::ClickPortButton(window);
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_port.m_bWorkerRunning.load(); }));
        portsteps::Click(window, IDC_BTN_DOWNLOAD);
        ASSERT_TRUE(guitest::WaitFor([&] { return ShownBoxTexts() == std::vector<std::string>{"DOWNLOAD SUCESS!"}; }));

        std::vector<std::vector<std::string>> rows;
        for (int k = 0; k < dlg.m_list.GetItemCount(); ++k)
            rows.push_back(Row(dlg.m_list, k));
        // Row 3 shows -1.00 - (-3.00) = 2.00dB and wave index 19 as "1310.5"; each row matches its
        // record alone, so the cut frame joined none of them.
        EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                            {"1", "2024-05-17  00:01  ", "1550", "-23.40dBm", "-30.00dBm", "-6.60dB", ""},
                            {"2", "2024-05-17  00:02  ", "801", "", "-12.50dBm", "", ""},
                            {"3", "2024-05-17  00:03  ", "1310.5", "-3.00dBm", "-1.00dBm", "2.00dB", ""}}));
        EXPECT_EQ(dlg.m_recordCount, 3);
        dlg.EndDialog(IDOK);
    });
}

TEST_F(ReceiverTest, ASecondDownloadClickWhileRecordsArriveListsEachRecordOnce)
{
    testsupport::DeviceMapFolder devices;
    portsteps::HideMachinePorts(devices);
    testsupport::FakeMeter meter;
    testsupport::MeterModel model;
    model.records = testsupport::MeterModel::SampleRecords(300);
    const Bytes answer = model.Answer(testsupport::EncodeRequest(CMD_DOWNLOAD));
    // The meter has sent 157 records of its answer when the second request
    // comes; it sends the rest of that answer, then the whole answer again.
    const auto split = answer.begin() + 157 * 19;
    // Counted only in the meter's handler, which runs on the meter's thread.
    int downloadRequests = 0; // the meter's thread only
    meter.SetRequestHandler([&](testsupport::FakeMeter &self, const testsupport::RequestFrame &frame) {
        if (frame[2] != CMD_DOWNLOAD)
            return;
        // The first request gets records 1 to 157. The second gets records 158 to 300 and then the
        // whole answer again, so 157 records arrive twice while their rows are already shown.
        if (++downloadRequests == 1) {
            self.Send(Bytes(answer.begin(), split));
        } else {
            self.Send(Bytes(split, answer.end()));
            self.Send(answer);
        }
    });
    devices.Link(4, meter.DevicePath());
    runProgram([&](CDRQDlg &dlg, QWidget *window) {
        dlg.KillTimer(LIVE_TIMER_ID);
        guitest::AnswerBoxes(IDOK);
        ASSERT_TRUE(portsteps::OpenPort(window, dlg.m_port, "COM4"));
        portsteps::Click(window, IDC_BTN_DOWNLOAD);
        // The second click comes only once the first part of the answer is listed.
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg.m_list.GetItemCount() == 157; }));
        portsteps::Click(window, IDC_BTN_DOWNLOAD);
        // Waits for the second box, so that both answers have been handled; RunUntil is given
        // 60000 as its limit.
        ASSERT_TRUE(dialogbytes::RunUntil([&] { return ShownBoxTexts().size() == 2; }, 60000));

        // Records that arrive twice rewrite their rows instead of adding new ones, so the list
        // holds 300 rows.
        ASSERT_EQ(dlg.m_list.GetItemCount(), 300);
        for (int k = 0; k < 300; ++k) {
            const MeterRecord &r = model.records[static_cast<size_t>(k)];
            char reading[32];
            // The reading cell is the power with two decimals and "dBm", as the dialog writes it.
            std::snprintf(reading, sizeof reading, "%.2fdBm", static_cast<double>(r.power));
            const std::vector<std::string> row = Row(dlg.m_list, k);
            ASSERT_EQ(row[0], std::to_string(r.number)) << "row " << k;
            ASSERT_EQ(row[4], reading) << "row " << k;
        }
        EXPECT_EQ(dlg.m_recordCount, 300);
        dlg.EndDialog(IDOK);
    });
}

} // namespace
