// The full edition's texts looked up by control id and acknowledgement code,
// as the editions' tables do: an id or code without an entry fails loudly
// instead of handing back another entry's text.
#include "console/texts.h"
#include "resources/resource.h"
#include "win32/message.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(TextLookup, FindsTheEntryOfItsIdOrCode)
{
    const std::pair<int, const char *> controls[] = {
        {IDOK, "EXIT"}, {IDC_BTN_CONNECT, "CONNECT"}, {IDC_BTN_DISCONNECT, "CUT"}, {IDC_LABEL_LANGUAGE, "LANGUAGE:"}};
    for (const auto &[id, english] : controls)
        EXPECT_STREQ(ControlTextFor(id).english, english) << id;

    const std::pair<BYTE, const char *> acknowledgements[] = {
        {0x01, "CONNECT SUCESS!"}, {0x03, "DOWNLOAD SUCESS!"}, {0x07, "SWITCH SUCESS!"}};
    for (const auto &[code, english] : acknowledgements)
        EXPECT_STREQ(AcknowledgementTextFor(code).english, english) << int(code);
}

TEST(TextLookup, AnIdOrCodeWithoutAnEntryThrows)
{
    // The port button's captions and the wavelength list are set elsewhere:
    // they have no entry in the control table.
    for (int id : {IDC_BTN_PORT, IDC_COMBO_WAVE, 0, -1})
        EXPECT_THROW(ControlTextFor(id), std::out_of_range) << id;
    // The live reading's reply and stray codes show no box.
    for (BYTE code : {BYTE(0x72), BYTE(0x00), BYTE(0xFF)})
        EXPECT_THROW(AcknowledgementTextFor(code), std::out_of_range) << int(code);
}

} // namespace
