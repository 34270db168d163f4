/*
 * Carries out the protocol pieces declared in protocol.h on plain byte buffers. CollectFrameByte
 * keeps its progress in the caller's inFrame, rxCount and rxBuf, which must be passed back
 * unchanged with each byte. The decoders then read fields at fixed offsets of a finished frame in
 * rxBuf. The Format functions turn the decoded values into text through one 128-byte printf
 * helper.
 */
#include "console/protocol.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string Printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

std::string Printf(const char *format, ...)
{
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

float FloatAt(const int (&rxBuf)[RX_BUFFER_SIZE], int offset)
{
    // One byte value per int in the receive buffer: gather the four bytes first.
    BYTE bytes[4];
    for (int k = 0; k < 4; ++k)
        bytes[k] = static_cast<BYTE>(rxBuf[offset + k]);
    return BytesToFloat(bytes);
}

// "%d" with a "0" in front of a value below 10.
std::string TwoDigits(int value) { return value < 10 ? Printf("0%d", value) : Printf("%d", value); }

} // namespace

// Trace "aa cc": 'a' and 'a' give 16*10+10 = 170, the blank is skipped, and 'c' and 'c' give 204,
// so two bytes are written and 2 is returned.
int HexTextToBytes(std::string text, BYTE *out)
{
    const size_t n = text.size();
    size_t i = 0;
    int k = 0;
    while (i < n) {
        const char first = text[i++];
        if (first == ' ')
            continue;
        if (i == n)
            break;
        const BYTE high = HexDigitValue(static_cast<signed char>(first));
        const BYTE low = HexDigitValue(static_cast<signed char>(text[i]));
        if (high == 16 || low == 16)
            break;
        out[k++] = static_cast<BYTE>(16 * high + low);
        ++i;
    }
    return k;
}

BYTE HexDigitValue(signed char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<BYTE>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<BYTE>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<BYTE>(c - 'a' + 10);
    return 16;
}

void FloatToBytes(float value, BYTE *bytes)
{
    // Shifting by 8*k puts byte k at index k whatever the host's byte order, so 1.0f (bits
    // 0x3F800000) becomes 00 00 80 3F.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int k = 0; k < 4; ++k)
        bytes[k] = static_cast<BYTE>(bits >> (8 * k));
}

float BytesToFloat(const BYTE *bytes)
{
    uint32_t bits = 0;
    for (int k = 0; k < 4; ++k)
        bits |= static_cast<uint32_t>(bytes[k]) << (8 * k);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void CollectFrameByte(BYTE byte, BYTE &inFrame, int &rxCount, int (&rxBuf)[RX_BUFFER_SIZE], const FrameHandler &onFrame)
{
    if (byte == FRAME_START)
        inFrame = 1;
    if (inFrame != 1)
        return;
    // rxCount is below RX_BUFFER_SIZE here whenever the caller started it at 0, because a stored
    // record always ends at 19 bytes and a reply at 40 at most.
    rxBuf[rxCount] = byte;
    ++rxCount;

    const int length = rxCount;
    bool complete = false;
    bool garbled = false;
    // Example: after AA EE, a BB ends the reply only when it is stored at offset 13 or later; a BB
    // at offset 5 stays data.
    if (length > 1 && rxBuf[1] == REPLY_TAG) {
        complete = length > MIN_FRAME_END_OFFSET && byte == FRAME_END;
        garbled = !complete && length == RX_BUFFER_SIZE;
    } else if (length == STORED_RECORD_LENGTH) {
        complete = byte == FRAME_END;
        garbled = !complete;
    }

    if (complete) {
        // The reset touches only the counters, so rxBuf still holds the frame while onFrame reads
        // it.
        DiscardPartialFrame(inFrame, rxCount);
        onFrame(length);
        return;
    }
    if (garbled) {
        // The frame's start byte was no frame's start, or a byte went
        // missing: one of its later bytes may be the true start. Collecting
        // again overwrites rxBuf, so its bytes are taken out first; those
        // before the next FRAME_START fall outside a frame and are dropped.
        int rest[RX_BUFFER_SIZE];
        std::copy(rxBuf + 1, rxBuf + length, rest);
        DiscardPartialFrame(inFrame, rxCount);
        // Example: take a record with AA at offset 5 and no BB at offset 18. Offsets 1 to 4 are
        // fed again with inFrame at 0 and are dropped. The AA then opens a new frame, which
        // offsets 6 to 18 extend to 14 bytes still being collected.
        for (int k = 0; k < length - 1; ++k)
            CollectFrameByte(static_cast<BYTE>(rest[k]), inFrame, rxCount, rxBuf, onFrame);
    }
}

void DiscardPartialFrame(BYTE &inFrame, int &rxCount)
{
    inFrame = 0;
    rxCount = 0;
}

StoredRecord DecodeStoredRecord(const int (&rxBuf)[RX_BUFFER_SIZE])
{
    StoredRecord record;
    // The number is sent high byte first: 01 2C gives 1*256+44 = 300.
    record.number = rxBuf[1] * 256 + rxBuf[2];
    record.waveIndex = rxBuf[3];
    record.power = FloatAt(rxBuf, 4);
    record.year = rxBuf[8];
    record.month = rxBuf[9];
    record.day = rxBuf[10];
    record.hour = rxBuf[11];
    record.minute = rxBuf[12];
    record.referenceFlag = rxBuf[13];
    record.reference = FloatAt(rxBuf, 14);
    return record;
}

LiveReading DecodeLiveReading(const int (&rxBuf)[RX_BUFFER_SIZE])
{
    LiveReading reading;
    reading.waveIndex = rxBuf[3];
    reading.unit = rxBuf[4];
    reading.power = FloatAt(rxBuf, 5);
    reading.reference = FloatAt(rxBuf, 9);
    return reading;
}

int WaveAt(const int *table, int tableSize, int index) { return index >= 0 && index < tableSize ? table[index] : 0; }

std::string FormatRecordNumber(int number) { return Printf("%d", number); }

std::optional<int> ReadShownNumber(const char *text)
{
    // The conversion takes blanks, a plus and leading zeros too; only a text
    // that the number gives back as it stands shows that number.
    const long long value = std::strtoll(text, nullptr, 10);
    // The round trip refuses every other spelling: "007" reads 7 but formats as "7", and an empty
    // text reads 0 but formats as "0". An overflowing text clamps to a long long limit, which lies
    // outside the int range.
    if (value < INT_MIN || value > INT_MAX || FormatRecordNumber(static_cast<int>(value)) != text)
        return std::nullopt;
    return static_cast<int>(value);
}

std::string FormatRecordDateTime(const StoredRecord &record)
{
    std::string text = record.year < 10 ? Printf("200%d", record.year) : Printf("20%d", record.year);
    text += "-" + TwoDigits(record.month);
    text += "-" + TwoDigits(record.day);
    text += "  " + TwoDigits(record.hour);
    text += ":" + TwoDigits(record.minute);
    text += "  ";
    return text;
}

std::string FormatRecordWavelength(int wave, int waveIndex)
{
    // Example: 1310 at index 19 prints "1310.5"; 1550 at any other index prints "1550".
    if (waveIndex == 19)
        return Printf("%.1lf", static_cast<double>(wave) + 0.5);
    return Printf("%.0lf", static_cast<double>(wave));
}

std::string FormatPowerCell(float dBm) { return Printf("%.2fdBm", static_cast<double>(dBm)); }

std::string FormatRelativeCell(float power, float reference)
{
    const float difference = power - reference; // single precision, as the meter computes it
    return Printf("%.2fdB", static_cast<double>(difference));
}

std::string FormatLiveReading(int wave, float power, float reference)
{
    // Example: wave 1310, power -3.2 and reference -1.0 give "1310 nm", "-3.200 dBm " and "-2.200
    // dB" on three lines.
    const float difference = power - reference;
    std::string text = Printf("%d nm", wave);
    text += "\r\n";
    text += Printf("%.3f", static_cast<double>(power));
    text += " dBm \r\n";
    text += Printf("%.3f", static_cast<double>(difference));
    text += " dB";
    return text;
}
