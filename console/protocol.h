// The meter's wire protocol, host side: request frames, the conversions of
// their bytes, and the pure pieces of the reply receiver (frame assembly and
// the decoding of stored records and live readings). Nothing here touches a
// window or the serial link, so both editions share it and it can be tested
// and fuzzed on byte buffers alone.
#pragma once

#include "win32/types.h"

#include <functional>
#include <optional>
#include <string>

// Request frame, host to meter: always 10 bytes,
// FRAME_START REQUEST_TAG command p1 p2 p3 p4 p5 p6 FRAME_END.
// Reply frame, meter to host: FRAME_START REPLY_TAG code data... FRAME_END,
// 14 bytes at least. A stored record has anything but REPLY_TAG at offset 1.
constexpr BYTE FRAME_START = 0xAA;
constexpr BYTE REQUEST_TAG = 0xCC;
constexpr BYTE REPLY_TAG = 0xEE;
constexpr BYTE FRAME_END = 0xBB;
constexpr int REQUEST_FRAME_LENGTH = 10;

constexpr BYTE CMD_CONNECT = 0x01;
constexpr BYTE CMD_DISCONNECT = 0x02;
constexpr BYTE CMD_DOWNLOAD = 0x03;
constexpr BYTE CMD_CALIBRATE = 0x04;
constexpr BYTE CMD_FACTORY_RESET = 0x06;
constexpr BYTE CMD_WAVE_SWITCH = 0x07;
constexpr BYTE CMD_DELETE_ONE = 0x09;
constexpr BYTE CMD_DELETE_ALL = 0x0A;
constexpr BYTE CMD_SET_TIME = 0x0C;
constexpr BYTE REPLY_RESET_DONE = 0x0D;
constexpr BYTE CMD_LIVE_READING = 0x72;

// Converts a frame written as hex text ("aa cc 01 ...") into bytes. Blanks are
// skipped where a byte begins; conversion stops at the first pair that is not
// two hex digits, and a lone last digit is dropped. `out` must hold
// text.size() / 2 bytes. Returns the number of bytes written.
int HexTextToBytes(std::string text, BYTE *out);
// 0 to 15 for a hex digit of either case, 16 for anything else.
BYTE HexDigitValue(signed char c);

// IEEE-754 single precision, least significant byte first, bits copied as
// they are (NaN and infinities included).
void FloatToBytes(float value, BYTE *bytes);
float BytesToFloat(const BYTE *bytes);

// --- reply receiver --------------------------------------------------------

constexpr int RX_BUFFER_SIZE = 40;
// A reply (REPLY_TAG at offset 1) ends at the first FRAME_END stored at this
// offset or later; a FRAME_END among its first 13 bytes is data.
constexpr int MIN_FRAME_END_OFFSET = 13;
// Any other frame is a stored record, which always has this length: its
// reference flag and reference power may hold FRAME_END, so only the byte
// at its last offset can end it.
constexpr int STORED_RECORD_LENGTH = 19;

// Called for each frame the assembly completes, which then stands in rxBuf
// from offset 0, `length` bytes long; inFrame and rxCount are back at 0.
using FrameHandler = std::function<void(int length)>;

// Adds one received byte to the frame being collected. A FRAME_START opens a
// frame (inside a frame it is data); bytes outside a frame are dropped.
// A stored record whose last byte is not FRAME_END, and a reply that fills
// rxBuf without one, are garbled: the frame is dropped and collection starts
// again at the first FRAME_START among its bytes after its own, so that a
// good frame that began inside the garbled one is still kept. Nothing is
// ever stored outside rxBuf.
void CollectFrameByte(BYTE byte, BYTE &inFrame, int &rxCount, int (&rxBuf)[RX_BUFFER_SIZE],
                      const FrameHandler &onFrame);
// Forgets a frame being collected, so that the next bytes are not taken as
// its continuation.
void DiscardPartialFrame(BYTE &inFrame, int &rxCount);

// One stored measurement as the meter sends it (19 bytes).
struct StoredRecord {
    int number;        // offsets 1 (high) and 2 (low)
    int waveIndex;     // offset 3
    float power;       // offsets 4..7, dBm
    int year;          // offset 8, within the century 2000
    int month;         // offset 9
    int day;           // offset 10
    int hour;          // offset 11
    int minute;        // offset 12
    int referenceFlag; // offset 13, 0 = no reference
    float reference;   // offsets 14..17, dBm
};
StoredRecord DecodeStoredRecord(const int (&rxBuf)[RX_BUFFER_SIZE]);

// The live-reading reply (code CMD_LIVE_READING, 14 bytes).
struct LiveReading {
    int waveIndex;   // offset 3
    int unit;        // offset 4, not shown
    float power;     // offsets 5..8, dBm
    float reference; // offsets 9..12, dBm
};
LiveReading DecodeLiveReading(const int (&rxBuf)[RX_BUFFER_SIZE]);

// The wavelength configured for an index of the meter, or 0 for an index the
// table has no entry for.
int WaveAt(const int *table, int tableSize, int index);

// Cell texts of a record list row.
std::string FormatRecordNumber(int number);
// The number a text shows where it is written as FormatRecordNumber writes
// one (digits, a minus before a negative number; no plus, blank or leading
// zero) within an int; nothing for any other text.
std::optional<int> ReadShownNumber(const char *text);
std::string FormatRecordDateTime(const StoredRecord &record);
// The full edition's wavelength cell: index 19 reads as the configured
// wavelength plus half a nanometre.
std::string FormatRecordWavelength(int wave, int waveIndex);
std::string FormatPowerCell(float dBm);
std::string FormatRelativeCell(float power, float reference);

// The three lines of the live-reading display.
std::string FormatLiveReading(int wave, float power, float reference);
