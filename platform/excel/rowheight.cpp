#include "excel/rowheight.h"

#include <algorithm>
#include <cstdint>

namespace excel {

namespace {

constexpr double kPixelsPerPoint = 96.0 / 72.0;
// Excel's cell, which Gnumeric and LibreOffice take over: 7 pixels per
// character of width and 5 of padding. Of that the text keeps clear on both
// sides: Gnumeric's print leaves it about 86 of a cell's 96 pixels.
constexpr double kDigitPixels = 7;
constexpr double kCellPadding = 5;
constexpr double kTextMargin = 11;
// Line heights as parts of the font size: Excel's 15 points for 11, and the
// taller lines of the East Asian faces (Noto Sans CJK: 1.45); Gnumeric
// prints 13.5 and 15 points to a line at 11.
constexpr double kLatinLine = 15.0 / 11.0;
constexpr double kWideLine = 1.45;
constexpr double kBoldWidening = 1.12;

// Reads the UTF-8 character at `at` and moves past it; a broken sequence
// counts as one character of its first byte.
char32_t NextCharacter(std::string_view text, size_t &at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char first = byte(at);
    size_t length = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xE ? 3 : (first >> 3) == 0x1E ? 4 : 1;
    if (at + length > text.size())
        length = 1;
    char32_t c = length == 1 ? first : first & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            length = 1;
            c = first;
            break;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return c;
}

// Characters that East Asian fonts draw a full em wide.
bool IsWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Width in ems, at or a little above that of DejaVu Sans, the widest of the
// faces that stand in for Calibri where it is missing (Gnumeric prints with
// it), so that a line never holds more than the estimate lets it.
double EmWidth(char32_t c)
{
    struct Group {
        std::string_view characters;
        double width;
    };
    // clang-format off
    static constexpr Group kGroups[] = {
        {"ijl'",                  0.28},
        {" ",                     0.32},
        {"IJ.,:;|/\\",            0.34},
        {"frt()[]-",              0.42},
        {"!\"",                   0.46},
        {"`*_",                   0.5},
        {"sz",                    0.53},
        {"c",                     0.55},
        {"kvxy",                  0.6},
        {"ABCKRSVXZ",             0.7},
        {"DGHNOQU&",              0.79},
        {"w",                     0.82},
        {"#+<=>^~",               0.84},
        {"M",                     0.87},
        {"m%",                    0.98},
        {"W@",                    1.0},
    };
    // clang-format on
    if (IsWide(c))
        return 1.02;
    if (c >= 0x80)
        return 0.8;
    for (const Group &group : kGroups) {
        if (group.characters.find(static_cast<char>(c)) != std::string_view::npos)
            return group.width;
    }
    return 0.64; // the other letters, the digits and the rest
}

} // namespace

int WrappedLines(std::string_view text, double columnWidth, double fontSize, bool bold)
{
    const double cellPixels =
        columnWidth < 1 ? columnWidth * (kDigitPixels + kCellPadding) : columnWidth * kDigitPixels + kCellPadding;
    const double em = fontSize * kPixelsPerPoint * (bold ? kBoldWidening : 1.0);
    // At least one character fits on a line, however narrow the cell.
    const double room = cellPixels - kTextMargin > em ? (cellPixels - kTextMargin) / em : 1.0;

    int lines = 1;
    double line = 0;     // ems on the current line, up to its last break
    double word = 0;     // ems of the word being read
    bool hyphen = false; // the character before was a hyphen
    for (size_t at = 0; at < text.size();) {
        char32_t c = NextCharacter(text, at);
        if (c == '\n') {
            ++lines;
            line = word = 0;
            continue;
        }
        if (hyphen && !(c >= '0' && c <= '9')) {
            // A line may break after a hyphen, unless a number follows it.
            line += word;
            word = 0;
        }
        hyphen = c == '-';
        double width = EmWidth(c);
        if (c == ' ') {
            // A space ends a word; one past the edge only sends the next word down.
            line += word + width;
            word = 0;
            continue;
        }
        if (line + word + width > room) {
            if (line > 0) {
                // The word moves down to a new line.
                ++lines;
                line = 0;
            }
            if (word > 0 && word + width > room) {
                // A word wider than the cell breaks where it reaches the edge.
                ++lines;
                word = 0;
            }
        }
        word += width;
        if (IsWide(c)) {
            // A line may break after any East Asian character.
            line += word;
            word = 0;
        }
    }
    return lines;
}

double LinesHeight(std::string_view text, int lines, double fontSize)
{
    bool wide = false;
    for (size_t at = 0; at < text.size() && !wide;)
        wide = IsWide(NextCharacter(text, at));
    // A taller row is not one the programs show or print as written.
    return std::min(lines * fontSize * (wide ? kWideLine : kLatinLine), kMaxRowHeight);
}

} // namespace excel
