/*
 * Builds the reference edition's texts from the full edition's. Each keeps the Chinese and Italian
 * of a full-edition text and puts its own English in, except the delete-all caption, which keeps
 * the English and Italian and puts "DRQ" in for the Chinese.
 */
#include "refedition/texts.h"

#include "resources/resource.h"

// Most texts differ only in English; the Chinese and Italian words are the
// full edition's own.
namespace {

LanguageText WithEnglish(const char *english, const LanguageText &full)
{
    return {english, full.chinese, full.italian};
}

// The full edition's text for the same code supplies the other languages, and every box gets the
// caption "DRQ" in all three.
AcknowledgementText Acknowledgement(BYTE code, const char *english)
{
    return {code, WithEnglish(english, AcknowledgementTextFor(code)), {"DRQ", "DRQ", "DRQ"}};
}

} // namespace

const LanguageText kRefNoPortSelectedText = WithEnglish("Please Select the COM Port!", kNoPortSelectedText);
const LanguageText kRefPortCannotOpenText = WithEnglish("COM Can not Open!", kPortCannotOpenText);
const LanguageText kRefPortButtonCloseText = WithEnglish("Close COM", kPortButtonCloseText);
const LanguageText kRefPortButtonOpenText = WithEnglish("Open COM", kPortButtonOpenText);

const LanguageText kRefConnectionGuardText = WithEnglish("COM is Not Open!", kPortNotOpenText);
const LanguageText kRefDeleteAllCaption = {kCaptionVXL.english, "DRQ", kCaptionVXL.italian};

const AcknowledgementText kRefAcknowledgements[6] = {
    Acknowledgement(0x01, "Connect Success!"),    Acknowledgement(0x02, "Disconnect Success!"),
    Acknowledgement(0x0C, "Time Set Success!"),   Acknowledgement(0x0D, "Reset Success!"),
    Acknowledgement(0x0A, "Delete All Success!"), Acknowledgement(0x03, "Download Success!"),
};

// Its Chinese and Italian come from the full edition's control text for the disconnect button's
// id.
const LanguageText kRefDisconnectButtonText = WithEnglish("DISCONNECT", ControlTextFor(IDC_BTN_DISCONNECT));

const LanguageText kRefReportNoDataText = WithEnglish("No Data!", kReportNoDataText);
const LanguageText kRefReportInitFailedText = WithEnglish("EXCEL installation Failed!", kReportInitFailedText);
const LanguageText kRefReportCannotStartText =
    WithEnglish("Excel installation is required for this operation!", kReportCannotStartText);
