// What the reference edition decides for itself: its texts and captions
// (English wording of its own, the Chinese and Italian words of the full
// edition) and its hooks into the shared receiver.
#include "drqprogramtest.h"
#include "exposeddlg.h"

#include "console/protocol.h"
#include "resources/resource.h"

#include <cstring>

namespace {

// This fixture is used only by the program-start test; the other tests build CExposedDlg directly.
class RefEditionTest : public DRQProgramTest {};

TEST(RefEdition, WavelengthCellComesFromTheFixedTableAndIsZeroBeyondIt)
{
    // CExposedDlg makes the protected edition hooks callable without running the program.
    CExposedDlg dlg;
    // Indexes 0 to 7 read the table; 8, 19 and 255 all lie past it and give "0".
    const std::pair<int, const char *> cases[] = {
        {0, "850"},  {1, "980"},  {2, "1300"}, {3, "1310"}, {4, "1490"}, {5, "1550"},
        {6, "1625"}, {7, "1650"}, {8, "0"},    {19, "0"},   {255, "0"},
    };
    for (const auto &[index, text] : cases)
        EXPECT_EQ(dlg.RecordWavelengthText(index), text) << index;
}

TEST(RefEdition, AnyConnectAcknowledgementCounts)
{
    CExposedDlg dlg;
    // A fresh buffer is accepted and so is one filled with 0xFF, so the reply's bytes are not
    // checked at all.
    EXPECT_TRUE(dlg.IsValidConnectAcknowledgement());
    for (int &byte : dlg.m_rxBuf)
        byte = 0xFF;
    EXPECT_TRUE(dlg.IsValidConnectAcknowledgement());
}

struct AckCase {
    BYTE code;
    const char *english;
};

TEST(RefEdition, AcknowledgementsHaveTheirOwnEnglishAndAreAllCaptionedDRQ)
{
    const AckCase cases[] = {
        {CMD_CONNECT, "Connect Success!"},       {CMD_DISCONNECT, "Disconnect Success!"},
        {CMD_SET_TIME, "Time Set Success!"},     {REPLY_RESET_DONE, "Reset Success!"},
        {CMD_DELETE_ALL, "Delete All Success!"}, {CMD_DOWNLOAD, "Download Success!"},
    };
    for (const AckCase &c : cases) {
        // Each listed reply must have an acknowledgement with its own English text, with Chinese
        // and Italian equal to the full edition's, and with the caption "DRQ" in every language.
        const AcknowledgementText *ack = FindAcknowledgement(kReferenceEdition, c.code);
        ASSERT_NE(ack, nullptr) << int(c.code);
        EXPECT_STREQ(ack->text.english, c.english);
        const LanguageText &full = AcknowledgementTextFor(c.code);
        EXPECT_STREQ(ack->text.chinese, full.chinese) << int(c.code);
        EXPECT_STREQ(ack->text.italian, full.italian) << int(c.code);
        // Language indexes 0 to 2 are English, Chinese and Italian, as the port caption cases also
        // show.
        for (int language = 0; language <= 2; ++language)
            EXPECT_STREQ(ForLanguage(ack->caption, language), "DRQ") << int(c.code) << " " << language;
    }
    // No live reading and no wavelength switch: their replies show nothing.
    for (BYTE code : {CMD_WAVE_SWITCH, CMD_LIVE_READING, CMD_DELETE_ONE, CMD_CALIBRATE, BYTE(0x00)})
        EXPECT_EQ(FindAcknowledgement(kReferenceEdition, code), nullptr) << int(code);
}

struct TextCase {
    const char *what;
    const LanguageText &text;
    const LanguageText &full; // the full edition's text in the same place
    const char *english;
};

TEST(RefEdition, TextsDifferFromTheFullEditionsInEnglishOnly)
{
    // Each row pairs a reference-edition text with the full edition's text in the same place and
    // gives the English wording this edition must show.
    const TextCase cases[] = {
        {"no port selected", kReferenceEdition.noPortSelected, kNoPortSelectedText, "Please Select the COM Port!"},
        {"port cannot open", kReferenceEdition.portCannotOpen, kPortCannotOpenText, "COM Can not Open!"},
        {"button after open", kReferenceEdition.portButtonClose, kPortButtonCloseText, "Close COM"},
        {"button after close", kReferenceEdition.portButtonOpen, kPortButtonOpenText, "Open COM"},
        {"connection guard", kReferenceEdition.connectionGuard, kPortNotOpenText, "COM is Not Open!"},
        {"disconnect button", kReferenceEdition.disconnectButton, ControlTextFor(IDC_BTN_DISCONNECT), "DISCONNECT"},
        {"no data", kReferenceEdition.reportNoData, kReportNoDataText, "No Data!"},
        {"init failed", kReferenceEdition.reportInitFailed, kReportInitFailedText, "EXCEL installation Failed!"},
        {"cannot start", kReferenceEdition.reportCannotStart, kReportCannotStartText,
         "Excel installation is required for this operation!"},
    };
    for (const TextCase &c : cases) {
        EXPECT_STREQ(c.text.english, c.english) << c.what;
        EXPECT_STREQ(c.text.chinese, c.full.chinese) << c.what;
        EXPECT_STREQ(c.text.italian, c.full.italian) << c.what;
        // The English must also differ from the full edition's, so a row cannot pass by sharing
        // its text.
        EXPECT_STRNE(c.text.english, c.full.english) << c.what;
    }
    // The disconnect button's Chinese word is pinned here, because the row above only compares it
    // with ControlTextFor.
    EXPECT_STREQ(ControlTextFor(IDC_BTN_DISCONNECT).chinese, "断开");

    // The Chinese delete-all confirmation is captioned "DRQ"; the others "VXL".
    EXPECT_STREQ(ForLanguage(kReferenceEdition.deleteAllCaption, 0), "VXL");
    // Only index 1, Chinese, has the "DRQ" caption.
    EXPECT_STREQ(ForLanguage(kReferenceEdition.deleteAllCaption, 1), "DRQ");
    EXPECT_STREQ(ForLanguage(kReferenceEdition.deleteAllCaption, 2), "VXL");

    // The port list stays enabled while a port is open; the port tests check this on the live
    // dialog.
    EXPECT_FALSE(kReferenceEdition.disablesPortListWhileOpen);
    EXPECT_EQ(kReferenceEdition.chineseDateTimeWidth, 130);
}

TEST_F(RefEditionTest, TheProgramsDialogIsTheReferenceEditions)
{
    // The dialog built at program start must point at kReferenceEdition itself, not just at equal
    // texts.
    runProgram([](CDRQDlg &dlg, QWidget *) {
        EXPECT_EQ(&dlg.m_edition, &kReferenceEdition);
        dlg.EndDialog(IDOK);
    });
}

} // namespace
