/*
 * Keeps automation strings as UTF-16 units preceded by a length header and converts between UTF-8
 * and UTF-16. SysAllocStringLen allocates header, characters and a terminator and returns a
 * pointer just past the header; SysFreeString and SysStringLen step back by the header size, so
 * they work only on strings from this allocator. The decoder turns each malformed sequence into
 * one U+FFFD and never yields more units than input bytes, which lets SysAllocStringFromAnsi
 * decode into a string sized by byte count.
 */
#include "ole/bstr.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The length sits in front of the characters, as callers of SysStringLen
// rely on texts that may hold NUL characters.
struct BstrHeader {
    // Counted in OLECHAR units, not including the terminator.
    UINT length;
};

constexpr char32_t kReplacement = 0xFFFD;

// Writes the character's UTF-8 bytes at `at` and returns the end.
char *EncodeUtf8(char *at, char32_t c)
{
    // U+00E9 takes the two-byte branch: 0xE9 >> 6 is 3, giving 0xC3, and 0xE9 & 0x3F is 0x29,
    // giving 0xA9.
    if (c < 0x80) {
        *at++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *at++ = static_cast<char>(0xC0 | (c >> 6));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *at++ = static_cast<char>(0xE0 | (c >> 12));
        *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *at++ = static_cast<char>(0xF0 | (c >> 18));
        *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return at;
}

// Decodes UTF-8 into UTF-16 units, each handed to `emit`; never more units
// than bytes.
template <class Emit>
void DecodeUtf8(const char *text, size_t length, Emit emit)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const auto *end = p + length;
    while (p < end) {
        unsigned char lead = *p;
        char32_t c;
        int extra;
        // Leads 0xC0 and 0xC1 could only start overlong forms and 0xF5 upward only values past
        // U+10FFFF, so they, like a stray continuation byte, become one replacement for one byte.
        if (lead < 0x80) {
            c = lead;
            extra = 0;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            c = lead & 0x1F;
            extra = 1;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            c = lead & 0x0F;
            extra = 2;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            c = lead & 0x07;
            extra = 3;
        } else {
            emit(static_cast<char16_t>(kReplacement));
            ++p;
            continue;
        }
        ++p;
        int taken = 0;
        // Stops at the first byte that is not a continuation without consuming it, so that byte
        // starts the next character.
        while (taken < extra && p < end && (*p & 0xC0) == 0x80) {
            c = (c << 6) | (*p & 0x3F);
            ++p;
            ++taken;
        }
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // A truncated, overlong, out-of-range or surrogate sequence gives one replacement for all
        // bytes read: E0 80 80 decodes to 0, below 0x800, and yields a single U+FFFD.
        if (taken < extra || c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            emit(static_cast<char16_t>(kReplacement));
            continue;
        }
        // Four bytes give two units: U+1F600 minus 0x10000 is 0xF600, whose top bits give 0xD83D
        // and low ten bits 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            emit(static_cast<char16_t>(0xD800 + (c >> 10)));
            emit(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            emit(static_cast<char16_t>(c));
        }
    }
}

} // namespace

BSTR SysAllocStringLen(LPCOLESTR text, UINT length)
{
    // One extra unit holds the terminator; a failed allocation returns null.
    void *block = std::malloc(sizeof(BstrHeader) + (static_cast<size_t>(length) + 1) * sizeof(OLECHAR));
    if (!block)
        return nullptr;
    static_cast<BstrHeader *>(block)->length = length;
    BSTR chars = reinterpret_cast<BSTR>(static_cast<char *>(block) + sizeof(BstrHeader));
    // A null text gives a zero-filled string of the requested length.
    if (text)
        std::memcpy(chars, text, length * sizeof(OLECHAR));
    else
        std::memset(chars, 0, length * sizeof(OLECHAR));
    chars[length] = 0;
    return chars;
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<char *>(text) - sizeof(BstrHeader));
}

UINT SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    return reinterpret_cast<const BstrHeader *>(reinterpret_cast<const char *>(text) - sizeof(BstrHeader))->length;
}

std::u16string Utf8ToUtf16(const std::string &text)
{
    std::u16string out;
    // Never more units than bytes, so this reservation always suffices.
    out.reserve(text.size());
    DecodeUtf8(text.data(), text.size(), [&out](char16_t unit) { out += unit; });
    return out;
}

void AppendUtf16AsUtf8(std::string &out, const char16_t *text, size_t length)
{
    // Written in place into room for the longest result (three bytes a
    // unit), then cut to what was written.
    const size_t start = out.size();
    // Three bytes a unit also covers a surrogate pair, since its two units produce only four
    // bytes.
    out.resize(start + 3 * length);
    char *at = out.data() + start;
    for (size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            *at++ = static_cast<char>(c);
            continue;
        }
        // A high surrogate followed by a low one is joined: D83D DE00 gives 0x1F600. Any surrogate
        // without its partner becomes U+FFFD.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = kReplacement;
        }
        at = EncodeUtf8(at, c);
    }
    out.resize(static_cast<size_t>(at - out.data()));
}

std::string Utf16ToUtf8(const char16_t *text, size_t length)
{
    std::string out;
    AppendUtf16AsUtf8(out, text, length);
    return out;
}

BSTR SysAllocStringFromAnsi(LPCSTR text)
{
    if (!text)
        return nullptr;
    // Decoded straight into the string, sized for the most units the text
    // can give; the length kept is the one it gave.
    const size_t bytes = std::strlen(text);
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(bytes));
    if (!out)
        return nullptr;
    UINT length = 0;
    DecodeUtf8(text, bytes, [&](char16_t unit) { out[length++] = unit; });
    out[length] = 0;
    // The header is rewritten so SysStringLen reports the units written, not the byte count used
    // for sizing: "é" is two bytes and gives a length of 1.
    reinterpret_cast<BstrHeader *>(reinterpret_cast<char *>(out) - sizeof(BstrHeader))->length = length;
    return out;
}

std::string BstrToAnsi(BSTR text)
{
    if (!text)
        return {};
    // Uses the stored length, so NUL units inside the text are converted too.
    return Utf16ToUtf8(text, SysStringLen(text));
}
