/*
 * Tests for the console protocol helpers: hex-text conversion, hex digit values, float byte order,
 * frame assembly, decoding of stored records and live readings, and the cell texts built from
 * them. Byte streams are put together by Ack, Record and Join and fed one byte at a time through a
 * Receiver. The Receiver keeps the assembly state between Feed calls, so one Receiver carries a
 * partial frame from one call to the next. Decoding tests read rxBuf right after a frame
 * completed, while it still holds that frame.
 */
#include "console/protocol.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

std::vector<BYTE> Hex(const std::string &text)
{
    // One slot more than the text can fill keeps the vector non-empty, so data() has storage even
    // for "". The 0xEE filler marks bytes the conversion did not write.
    std::vector<BYTE> out(text.size() / 2 + 1, 0xEE);
    // The returned count trims the vector to the bytes actually converted, so the filler never
    // reaches the comparison.
    out.resize(static_cast<size_t>(HexTextToBytes(text, out.data())));
    return out;
}

TEST(HexTextToBytes, ConvertsFrameTextsAndStopsWhereTheTextGoesWrong)
{
    struct Case {
        const char *text;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"aa cc 01 00 00 00 00 00 00 bb", {0xAA, 0xCC, 0x01, 0, 0, 0, 0, 0, 0, 0xBB}},
        {"AA CC 01 00 00 00 00 00 00 BB", {0xAA, 0xCC, 0x01, 0, 0, 0, 0, 0, 0, 0xBB}},
        {"  aa  cc", {0xAA, 0xCC}},
        {"a a", {}},          // a blank inside a pair stops the conversion
        {"aab", {0xAA}},      // a lone last digit is dropped
        {"aa zz bb", {0xAA}}, // bytes before the bad pair stay converted
        {"", {}},
        {"aa\tbb", {0xAA}}, // only blanks are skipped, not tabs
        {"0F f0", {0x0F, 0xF0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Hex(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(HexTextToBytes, WritesNoMoreThanHalfTheTextLength)
{
    BYTE out[4] = {1, 2, 3, 4};
    // "aabbc" has five characters, so at most two bytes; the lone 'c' is dropped.
    EXPECT_EQ(HexTextToBytes("aabbc", out), 2);
    // The third byte keeps its old value, which shows nothing was written past the count.
    EXPECT_EQ(out[2], 3);
}

TEST(HexDigitValue, MapsDigitsOfBothCasesAndNothingElse)
{
    EXPECT_EQ(HexDigitValue('0'), 0);
    EXPECT_EQ(HexDigitValue('9'), 9);
    EXPECT_EQ(HexDigitValue('a'), 10);
    EXPECT_EQ(HexDigitValue('f'), 15);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // Any non-digit gives 16, one above the largest digit value.
    EXPECT_EQ(HexDigitValue('g'), 16);
    EXPECT_EQ(HexDigitValue(' '), 16);
    // As a signed char this byte is negative; it must still give 16.
    EXPECT_EQ(HexDigitValue(static_cast<signed char>(0xB0)), 16); // half of a double-byte character
}

TEST(FloatBytes, LeastSignificantByteFirstBitsAsTheyAre)
{
    struct Case {
        float value;
        BYTE bytes[4];
    } cases[] = {
        {1.0f, {0x00, 0x00, 0x80, 0x3F}},
        {-10.5f, {0x00, 0x00, 0x28, 0xC1}},
        {0.0f, {0, 0, 0, 0}},
        {std::numeric_limits<float>::infinity(), {0x00, 0x00, 0x80, 0x7F}},
    };
    for (const auto &c : cases) {
        BYTE bytes[4];
        FloatToBytes(c.value, bytes);
        EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 4), std::vector<BYTE>(c.bytes, c.bytes + 4)) << c.value;
        EXPECT_EQ(BytesToFloat(c.bytes), c.value);
    }
    // A NaN never compares equal to itself, so its round trip is checked on the bytes; the payload
    // bit in 0x01 must survive both conversions.
    const BYTE nan[4] = {0x01, 0x00, 0xC0, 0x7F};
    BYTE back[4];
    FloatToBytes(BytesToFloat(nan), back);
    EXPECT_EQ(std::vector<BYTE>(back, back + 4), std::vector<BYTE>(nan, nan + 4));
}

// Feeds bytes to the assembler; returns the frames it completed.
struct Receiver {
    // Assembly state shared with CollectFrameByte: whether a frame is open, how many bytes it
    // holds, and the bytes themselves.
    BYTE inFrame = 0;
    int rxCount = 0;
    int rxBuf[RX_BUFFER_SIZE] = {};

    std::vector<std::vector<int>> Feed(const std::vector<BYTE> &bytes)
    {
        std::vector<std::vector<int>> frames;
        for (BYTE b : bytes)
            CollectFrameByte(b, inFrame, rxCount, rxBuf,
                             [&](int length) { frames.emplace_back(rxBuf, rxBuf + length); });
        return frames;
    }
};

// Fourteen bytes with the default data: start, 0xEE, code, ten data bytes, end. Its end byte sits
// at offset 13, the earliest offset at which a reply may end.
std::vector<BYTE> Ack(BYTE code, std::vector<BYTE> data = std::vector<BYTE>(10, 0))
{
    std::vector<BYTE> frame = {0xAA, 0xEE, code};
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(0xBB);
    return frame;
}

// Nineteen bytes: start, number high and low byte, wave index, power at offsets 4 to 7, five date
// bytes at 8 to 12, flag at 13, reference at 14 to 17, end at 18.
std::vector<BYTE> Record(int number, BYTE wave, float power, std::array<BYTE, 5> when, BYTE flag, float reference)
{
    // The casts keep only the low eight bits, so 0x0102 becomes 0x01 and 0x02.
    std::vector<BYTE> frame = {0xAA, static_cast<BYTE>(number >> 8), static_cast<BYTE>(number), wave};
    BYTE bytes[4];
    FloatToBytes(power, bytes);
    frame.insert(frame.end(), bytes, bytes + 4);
    frame.insert(frame.end(), when.begin(), when.end());
    frame.push_back(flag);
    FloatToBytes(reference, bytes);
    frame.insert(frame.end(), bytes, bytes + 4);
    frame.push_back(0xBB);
    return frame;
}

std::vector<BYTE> Join(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Frames come out as ints because rxBuf holds ints.
std::vector<int> Ints(const std::vector<BYTE> &bytes) { return std::vector<int>(bytes.begin(), bytes.end()); }

TEST(CollectFrameByte, EndsAReplyAtTheFirstEndByteFromOffset13)
{
    Receiver rx;
    // 0xBB at offsets 2 to 12 and 0xAA inside the frame are data.
    std::vector<BYTE> frame = {0xAA, 0xEE, 0xAA, 0xBB, 0xBB, 0xBB, 0xBB, 0xBB, 0xBB, 0xBB, 0xBB, 0xBB, 0xBB, 0xBB};
    auto frames = rx.Feed(frame);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size(), 14u);
    // Both counters back at zero show the assembler is ready for the next start byte.
    EXPECT_EQ(rx.inFrame, 0);
    EXPECT_EQ(rx.rxCount, 0);
}

TEST(CollectFrameByte, DropsBytesOutsideAFrame)
{
    Receiver rx;
    // Neither 0xBB nor the other bytes before the start byte open a frame.
    std::vector<BYTE> stream = {0x00, 0xBB, 0x13};
    auto ack = Ack(CMD_CONNECT);
    stream.insert(stream.end(), ack.begin(), ack.end());
    // A byte after a completed frame is dropped and leaves rxCount at zero.
    stream.push_back(0x55);
    auto frames = rx.Feed(stream);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], Ints(ack));
    EXPECT_EQ(rx.rxCount, 0);
}

TEST(CollectFrameByte, AReplyThatFillsTheBufferWithoutAnEndIsDropped)
{
    Receiver rx;
    std::vector<BYTE> runaway(RX_BUFFER_SIZE, 0x11);
    runaway[0] = 0xAA;
    runaway[1] = 0xEE;
    EXPECT_TRUE(rx.Feed(runaway).empty());
    EXPECT_EQ(rx.inFrame, 0);
    EXPECT_EQ(rx.rxCount, 0);
    // The bytes after it are outside a frame until the next start byte.
    auto ack = Ack(CMD_DOWNLOAD);
    // The same Receiver is reused, so this also checks that dropping the runaway reply left no
    // state behind.
    auto frames = rx.Feed(Join({{0xBB, 0x01}, ack}));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], Ints(ack));

    // An end byte as the fortieth byte still completes it.
    std::vector<BYTE> longest = runaway;
    longest.back() = 0xBB;
    EXPECT_EQ(rx.Feed(longest), std::vector<std::vector<int>>{Ints(longest)});
}

struct FramingCase {
    const char *name;
    std::vector<BYTE> stream;
    std::vector<std::vector<BYTE>> frames;
};

// The start of a reply that never ends: 0xAA 0xEE and filler, `length` bytes.
std::vector<BYTE> RunawayReply(size_t length)
{
    std::vector<BYTE> junk(length, 0x11);
    junk[0] = 0xAA;
    junk[1] = 0xEE;
    return junk;
}

TEST(CollectFrameByte, AStoredRecordEndsAtItsNineteenthByteAndGarbledFramesGiveWayToTheNext)
{
    const auto record = Record(7, 3, -10.0f, {24, 5, 17, 0, 1}, 1, -2.0f);
    // Flag and reference power all 0xBB: data, the record ends at offset 18.
    auto endBytes = record;
    std::fill(endBytes.begin() + 13, endBytes.begin() + 18, BYTE{0xBB});
    // Offset 18 is not 0xBB: no record. An acknowledgement began at its
    // offset 4 and ends at its offset 17.
    std::vector<BYTE> hidesAck = Join({{0xAA, 0x00, 0x01, 0x02}, Ack(CMD_SET_TIME), {0x00}});
    auto garbled = record;
    garbled[18] = 0x00;
    const std::vector<FramingCase> cases = {
        {"0xBB in flag and reference", endBytes, {endBytes}},
        {"garbled record, then a record", Join({garbled, record}), {record}},
        {"a frame inside a garbled record", Join({hidesAck, record}), {Ack(CMD_SET_TIME), record}},
        {"stray start byte", Join({{0xAA}, record}), {record}},
        {"runaway reply of 37 bytes", Join({RunawayReply(37), record}), {record}},
        {"runaway reply of 39 bytes", Join({RunawayReply(39), record}), {record}},
        // A record cut short is continued by the next one; the
        // resynchronisation finds the second record's start byte.
        {"a record cut short", Join({std::vector<BYTE>(record.begin(), record.begin() + 10), record}), {record}},
    };
    for (const FramingCase &c : cases) {
        // A fresh Receiver per case keeps one case's leftovers out of the next.
        Receiver rx;
        std::vector<std::vector<int>> expected;
        for (const auto &frame : c.frames)
            expected.push_back(Ints(frame));
        EXPECT_EQ(rx.Feed(c.stream), expected) << c.name;
        // rxCount at zero means no partial frame is left open after the stream.
        EXPECT_EQ(rx.rxCount, 0) << c.name;
    }
}

TEST(DiscardPartialFrame, TheNextBytesStartAfresh)
{
    Receiver rx;
    // Ten bytes of an acknowledgement, cut short: continued, it would
    // swallow the record that follows up to its end byte.
    const auto ack = Ack(CMD_DOWNLOAD);
    // The cut-short acknowledgement produces no frame; its bytes stay open in the Receiver.
    EXPECT_TRUE(rx.Feed(std::vector<BYTE>(ack.begin(), ack.begin() + 10)).empty());
    DiscardPartialFrame(rx.inFrame, rx.rxCount);
    EXPECT_EQ(rx.inFrame, 0);
    EXPECT_EQ(rx.rxCount, 0);
    const auto record = Record(1, 0, -1.0f, {24, 1, 2, 3, 4}, 0, 0.0f);
    // Without the discard, the record's bytes would continue the acknowledgement instead of
    // starting a frame of their own.
    EXPECT_EQ(rx.Feed(record), std::vector<std::vector<int>>{Ints(record)});
}

TEST(DecodeStoredRecord, ReadsEveryField)
{
    Receiver rx;
    auto frames = rx.Feed(Record(0x0102, 5, -12.25f, {18, 9, 20, 14, 5}, 1, -3.5f));
    ASSERT_EQ(frames.size(), 1u);
    const StoredRecord r = DecodeStoredRecord(rx.rxBuf);
    // 0x0102 is read high byte first: 1 × 256 + 2 = 258.
    EXPECT_EQ(r.number, 258);
    EXPECT_EQ(r.waveIndex, 5);
    EXPECT_EQ(r.power, -12.25f);
    EXPECT_EQ(r.year, 18);
    EXPECT_EQ(r.month, 9);
    EXPECT_EQ(r.day, 20);
    EXPECT_EQ(r.hour, 14);
    EXPECT_EQ(r.minute, 5);
    EXPECT_EQ(r.referenceFlag, 1);
    EXPECT_EQ(r.reference, -3.5f);
    // The two-digit year 18 is printed as 2018.
    EXPECT_EQ(FormatRecordDateTime(r), "2018-09-20  14:05  ");
}

TEST(FormatRecordDateTime, PadsToTwoDigitsAndKeepsLongNumbers)
{
    StoredRecord r{};
    struct Case {
        int y, mo, d, h, mi;
        const char *text;
    } cases[] = {
        {18, 9, 20, 14, 5, "2018-09-20  14:05  "},     {5, 12, 1, 0, 0, "2005-12-01  00:00  "},
        {0, 0, 0, 0, 0, "2000-00-00  00:00  "},        {123, 10, 10, 10, 10, "20123-10-10  10:10  "},
        {99, 255, 31, 23, 59, "2099-255-31  23:59  "},
    };
    for (const auto &c : cases) {
        r.year = c.y, r.month = c.mo, r.day = c.d, r.hour = c.h, r.minute = c.mi;
        EXPECT_EQ(FormatRecordDateTime(r), c.text);
    }
}

TEST(RecordCells, WavelengthPowerAndRelativeTexts)
{
    // The second argument, the wave index, decides the ".5" suffix: index 19 adds it to 1310,
    // while index 5 leaves 1550 whole.
    EXPECT_EQ(FormatRecordWavelength(1310, 19), "1310.5");
    EXPECT_EQ(FormatRecordWavelength(1550, 5), "1550");
    EXPECT_EQ(FormatRecordWavelength(0, 7), "0");
    EXPECT_EQ(FormatPowerCell(-10.5f), "-10.50dBm");
    // Two decimals, rounded: -3.256 gives -3.26.
    EXPECT_EQ(FormatPowerCell(-3.256f), "-3.26dBm");
    // -10.5 minus -3.25 is -7.25.
    EXPECT_EQ(FormatRelativeCell(-10.5f, -3.25f), "-7.25dB");
    // The difference is formed in single precision before printing.
    EXPECT_EQ(FormatRelativeCell(16777216.0f, -1.0f), "16777216.00dB");
}

TEST(WaveAt, ReadsNothingOutsideTheTable)
{
    int waves[220] = {};
    waves[0] = 850;
    waves[219] = 1650;
    EXPECT_EQ(WaveAt(waves, 220, 0), 850);
    EXPECT_EQ(WaveAt(waves, 220, 219), 1650);
    EXPECT_EQ(WaveAt(waves, 220, 220), 0);
    // 255 is the largest index a byte can carry; anything from 220 on gives 0.
    EXPECT_EQ(WaveAt(waves, 220, 255), 0);
    EXPECT_EQ(WaveAt(waves, 220, -1), 0);
}

TEST(LiveReading, DecodesAndShowsThreeLines)
{
    Receiver rx;
    // Start, reply tag, code 0x72, wave index 3, unit 1; two floats and the end byte bring it to
    // 14 bytes, ending at offset 13.
    std::vector<BYTE> reply = {0xAA, 0xEE, 0x72, 3, 1};
    BYTE bytes[4];
    FloatToBytes(-10.5f, bytes);
    reply.insert(reply.end(), bytes, bytes + 4);
    FloatToBytes(-3.25f, bytes);
    reply.insert(reply.end(), bytes, bytes + 4);
    reply.push_back(0xBB);
    ASSERT_EQ(rx.Feed(reply).size(), 1u);
    const LiveReading live = DecodeLiveReading(rx.rxBuf);
    EXPECT_EQ(live.waveIndex, 3);
    EXPECT_EQ(live.unit, 1);
    // Three lines joined by CR LF: the wavelength, the power with a trailing blank, and power
    // minus reference, which is -7.25.
    EXPECT_EQ(FormatLiveReading(1310, live.power, live.reference), "1310 nm\r\n-10.500 dBm \r\n-7.250 dB");
    EXPECT_EQ(FormatLiveReading(0, -5.0f, -5.0f), "0 nm\r\n-5.000 dBm \r\n0.000 dB");
}

} // namespace
