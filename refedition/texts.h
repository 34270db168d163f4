// The reference edition's own texts: where its wording or captions differ
// from the full edition's. Texts that are the same in both editions are
// taken from console/texts.h.
#pragma once

#include "console/texts.h"

// Port list and port button.
extern const LanguageText kRefNoPortSelectedText;
extern const LanguageText kRefPortCannotOpenText;
extern const LanguageText kRefPortButtonCloseText; // after an open through the button
extern const LanguageText kRefPortButtonOpenText;  // after a close or a drop-down of the port list

// The port-open guard of connect, disconnect and download.
extern const LanguageText kRefConnectionGuardText;
// The delete-all confirmation's caption.
extern const LanguageText kRefDeleteAllCaption;

// The meter's acknowledgements, every box captioned "DRQ".
extern const AcknowledgementText kRefAcknowledgements[6];

extern const LanguageText kRefDisconnectButtonText;

// The report's messages.
extern const LanguageText kRefReportNoDataText;
extern const LanguageText kRefReportInitFailedText;
extern const LanguageText kRefReportCannotStartText;
