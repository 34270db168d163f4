// Every text of the full edition that depends on the interface language, as
// tables; the reference edition shares most of them (see edition.h). A
// language code outside 0 to 2 selects no text: the lookups then return
// nullptr and the caller shows or writes nothing.
#pragma once

#include "win32/types.h"

// A text in the three interface languages.
struct LanguageText {
    const char *english; // code 0
    const char *chinese; // code 1
    const char *italian; // code 2
};

// The text for a language code, or nullptr for a code that selects no language.
const char *ForLanguage(const LanguageText &text, int language);

// Position of a language in the language list ("中文", "ENGLISH", "ITALIANO"),
// and the code a position stands for; -1 where there is none.
int LanguageListPosition(int language);
int LanguageAtListPosition(int position);

// --- port list and port button ----------------------------------------------
extern const LanguageText kNoPortSelectedText;
extern const LanguageText kPortCannotOpenText;

// --- requests ---------------------------------------------------------------
extern const LanguageText kPortNotOpenText;
extern const LanguageText kConfirmFactoryResetText;
extern const LanguageText kConfirmDeleteAllText;
// "VXL" in every language: the confirmations and the acknowledgements.
extern const LanguageText kCaptionVXL;

// --- acknowledgements of the meter ------------------------------------------
struct AcknowledgementText {
    BYTE code;
    LanguageText text;
    LanguageText caption;
};
// The full edition's acknowledgement boxes.
extern const AcknowledgementText kAcknowledgements[7];
// The full edition's text of the acknowledgement with `code`; a code
// without an entry throws std::out_of_range.
const LanguageText &AcknowledgementTextFor(BYTE code);

// --- dialog texts and record list columns -----------------------------------
struct ControlText {
    int id;
    LanguageText text;
};
extern const ControlText kControlTexts[25];
// The entry of kControlTexts for a control id. An id without an entry is a
// mistake of the caller: it throws std::out_of_range rather than handing
// back another control's text.
const LanguageText &ControlTextFor(int id);

// The port button's captions that ApplyLanguage gives, in both editions.
extern const LanguageText kPortButtonCloseText; // while the port is open
extern const LanguageText kPortButtonOpenText;  // while it is closed

struct ColumnLayout {
    const char *title;
    int format;
    int width;
};
// The seven columns of the record list for a language, or nullptr.
const ColumnLayout *ColumnsForLanguage(int language);

// --- test report --------------------------------------------------------------
struct ReportCellText {
    int row;
    int column;
    LanguageText text;
};
extern const ReportCellText kReportTitleAndLabels[6]; // A1, A2, A3, A4, D2, D3
extern const LanguageText kReportHeadings[7];         // A6 to G6
extern const LanguageText kReportNoDataText;
extern const LanguageText kReportInitFailedText;
extern const LanguageText kReportCannotStartText;
