// What sets the two editions apart in the code they share: the texts that
// differ between them and the few switches of their behaviour. Each edition
// defines one Edition next to its main dialog, with designated initialisers,
// and hands it to CMeterDlg. What an edition does differently, rather than
// says differently, is a virtual hook of CMeterDlg.
#pragma once

#include "console/texts.h"

#include <span>

struct Edition {
    // Port list and port button.
    const LanguageText &noPortSelected;
    const LanguageText &portCannotOpen;
    const LanguageText &portButtonClose; // caption after an open through the button
    const LanguageText &portButtonOpen;  // caption after a close through the button
    bool disablesPortListWhileOpen;

    // Requests: the port-open guard of connect, disconnect and download (the
    // other requests use kPortNotOpenText), and the delete-all confirmation's
    // caption.
    const LanguageText &connectionGuard;
    const LanguageText &deleteAllCaption;

    // The meter's acknowledgements that show a box.
    std::span<const AcknowledgementText> acknowledgements;

    // Languages: the disconnect button's text and the Chinese width of the
    // date/time column.
    const LanguageText &disconnectButton;
    int chineseDateTimeWidth;

    // The report's messages.
    const LanguageText &reportNoData;
    const LanguageText &reportInitFailed;
    const LanguageText &reportCannotStart;
};

// The acknowledgement box of an edition for a code, or nullptr.
const AcknowledgementText *FindAcknowledgement(const Edition &edition, BYTE code);
