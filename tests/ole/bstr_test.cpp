/*
 * Tests the conversions between 8-bit UTF-8 text and BSTRs or UTF-16 strings. It covers round
 * trips, lengths counted in UTF-16 units with embedded NULs kept, and U+FFFD in place of malformed
 * input in either direction. Each BSTR a test allocates is freed with SysFreeString after its
 * check.
 */
#include "ole/bstr.h"

#include <gtest/gtest.h>

namespace {

TEST(Bstr, EightBitTextsSurviveTheRoundTrip)
{
    // The empty string and the multi-byte texts must each come back byte for byte.
    const char *texts[] = {"",
                           "VXL Power Meter Test Report",
                           "测试报告",
                           "仪表序列号:",
                           "LUNGHEZZA D'ONDA",
                           "perché così",
                           "emoji \xF0\x9F\x98\x80 outside the BMP"};
    for (const char *text : texts) {
        BSTR wide = SysAllocStringFromAnsi(text);
        EXPECT_EQ(BstrToAnsi(wide), text);
        SysFreeString(wide);
    }
}

TEST(Bstr, LengthCountsUtf16UnitsAndKeepsEmbeddedNul)
{
    BSTR chinese = SysAllocStringFromAnsi("测试");
    EXPECT_EQ(SysStringLen(chinese), 2u);
    SysFreeString(chinese);
    BSTR astral = SysAllocStringFromAnsi("\xF0\x9F\x98\x80");
    // One code point outside the BMP needs a surrogate pair, so the length is 2 although the text
    // holds a single character.
    EXPECT_EQ(SysStringLen(astral), 2u);
    SysFreeString(astral);

    const OLECHAR withNul[] = {u'a', 0, u'b'};
    // The explicit count keeps the NUL at index 1 inside the string, and the 3-byte std::string
    // makes the comparison see it too.
    BSTR text = SysAllocStringLen(withNul, 3);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(BstrToAnsi(text), std::string("a\0b", 3));
    SysFreeString(text);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
}

TEST(Bstr, MalformedUtf8BecomesReplacementCharacters)
{
    struct Case {
        std::string in;
        std::u16string out;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xE6\xB5", u"\uFFFD"},         // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"},   // overlong
        {"\xED\xA0\x80", u"\uFFFD"},     // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"}, // beyond U+10FFFF
    };
    for (const Case &c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
}

TEST(Bstr, LoneSurrogateInUtf16BecomesReplacementCharacter)
{
    const char16_t lone[] = {u'x', 0xD800, u'y'};
    EXPECT_EQ(Utf16ToUtf8(lone, 3), "x\xEF\xBF\xBDy");
}

} // namespace
