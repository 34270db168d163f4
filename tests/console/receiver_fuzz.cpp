// Random byte streams through the receiver's frame assembly and decoding.
//
// The input is used twice. First as it stands: every frame dispatched must
// have a frame's shape and be a run of received bytes that no earlier frame
// used. Then as a script that builds a stream of whole frames, frames cut
// short by a closed port, and junk without start bytes: exactly the whole
// frames must come out, in order, so that no frame is lost and none is
// dispatched with bytes of two different frames.
#include "console/protocol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct Assembly {
    BYTE inFrame = 0;
    int rxCount = 0;
    int rxBuf[RX_BUFFER_SIZE] = {};
};

void DecodeAndFormat(const Assembly &rx)
{
    static const int waves[220] = {850, 1300, 1310, 1550};
    if (rx.rxBuf[1] == REPLY_TAG) {
        const LiveReading live = DecodeLiveReading(rx.rxBuf);
        (void)FormatLiveReading(WaveAt(waves, 220, live.waveIndex), live.power, live.reference);
    } else {
        const StoredRecord r = DecodeStoredRecord(rx.rxBuf);
        (void)FormatRecordNumber(r.number);
        (void)FormatRecordDateTime(r);
        (void)FormatRecordWavelength(WaveAt(waves, 220, r.waveIndex), r.waveIndex);
        (void)FormatPowerCell(r.power);
        (void)FormatRelativeCell(r.power, r.reference);
    }
}

// Whether `frame` has the shape the assembly promises: a start byte; a
// reply ending at its first end byte from offset 13 on, within the buffer;
// any other frame a stored record of 19 bytes with its end byte last.
bool WellFormed(const Bytes &frame)
{
    if (frame.size() < 2 || frame[0] != FRAME_START || frame.back() != FRAME_END)
        return false;
    if (frame[1] != REPLY_TAG)
        return frame.size() == STORED_RECORD_LENGTH;
    if (frame.size() <= MIN_FRAME_END_OFFSET || frame.size() > RX_BUFFER_SIZE)
        return false;
    return std::find(frame.begin() + MIN_FRAME_END_OFFSET, frame.end() - 1, FRAME_END) == frame.end() - 1;
}

void RawStream(const uint8_t *data, size_t size)
{
    Assembly rx;
    size_t used = 0; // bytes of the input before the end of the last frame
    for (size_t i = 0; i < size; ++i) {
        CollectFrameByte(data[i], rx.inFrame, rx.rxCount, rx.rxBuf, [&](int length) {
            const Bytes frame(rx.rxBuf, rx.rxBuf + length);
            Check(WellFormed(frame));
            // The earliest place after the last frame where these bytes were
            // received one after the other.
            const uint8_t *from = data + used;
            const uint8_t *found = std::search(from, data + i + 1, frame.begin(), frame.end());
            Check(found != data + i + 1);
            used = static_cast<size_t>(found - data) + frame.size();
            DecodeAndFormat(rx);
        });
        Check(rx.rxCount >= 0 && rx.rxCount < RX_BUFFER_SIZE);
    }
}

// Reads the script's bytes in turn; 0 once they run out.
struct Script {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    BYTE Next() { return at < size ? data[at++] : 0; }
};

Bytes MakeRecord(Script &script)
{
    Bytes frame = {FRAME_START};
    for (int k = 1; k < STORED_RECORD_LENGTH - 1; ++k)
        frame.push_back(script.Next());
    if (frame[1] == REPLY_TAG)
        frame[1] = 0;
    frame.push_back(FRAME_END);
    return frame;
}

// A reply of 14 to 40 bytes; its data holds no end byte from offset 13 on.
Bytes MakeReply(Script &script)
{
    const size_t length = 14 + script.Next() % 27;
    Bytes frame = {FRAME_START, REPLY_TAG};
    while (frame.size() < length - 1) {
        BYTE b = script.Next();
        if (b == FRAME_END && frame.size() >= MIN_FRAME_END_OFFSET)
            b = 0;
        frame.push_back(b);
    }
    frame.push_back(FRAME_END);
    return frame;
}

void ScriptedStream(const uint8_t *data, size_t size)
{
    Script script{data, size};
    Assembly rx;
    std::vector<Bytes> sent;
    std::vector<Bytes> received;
    auto feed = [&](const Bytes &bytes) {
        for (BYTE b : bytes)
            CollectFrameByte(b, rx.inFrame, rx.rxCount, rx.rxBuf,
                             [&](int length) { received.emplace_back(rx.rxBuf, rx.rxBuf + length); });
    };
    while (script.More()) {
        switch (script.Next() % 4) {
        case 0: { // junk without a start byte
            const int count = script.Next() % 50;
            Bytes junk;
            for (int k = 0; k < count; ++k) {
                const BYTE b = script.Next();
                junk.push_back(b == FRAME_START ? 0 : b);
            }
            feed(junk);
            break;
        }
        case 1:
            sent.push_back(MakeRecord(script));
            feed(sent.back());
            break;
        case 2:
            sent.push_back(MakeReply(script));
            feed(sent.back());
            break;
        case 3: { // a frame cut short, then the port opened again
            const Bytes frame = script.Next() % 2 ? MakeRecord(script) : MakeReply(script);
            const size_t keep = 1 + script.Next() % (frame.size() - 1);
            feed(Bytes(frame.begin(), frame.begin() + static_cast<long>(keep)));
            DiscardPartialFrame(rx.inFrame, rx.rxCount);
            break;
        }
        }
    }
    Check(received == sent);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RawStream(data, size);
    ScriptedStream(data, size);
    return 0;
}
