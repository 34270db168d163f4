// What the instrument does with each request frame, as a pure model: the
// bytes it answers with, and the state the request changes. The fake meter
// on the far end of a pseudo-terminal feeds it the frames it receives.
#pragma once

#include "console/protocol.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace testsupport {

using Bytes = std::vector<BYTE>;

struct MeterRecord {
    int number = 1;
    BYTE waveIndex = 0;
    float power = -10.0f;
    BYTE year = 24, month = 1, day = 1, hour = 0, minute = 0;
    BYTE referenceFlag = 0;
    float reference = 0.0f;
};

// Frames the meter sends.
Bytes EncodeStoredRecord(const MeterRecord &record);
// An acknowledgement: AA EE code, ten data bytes, BB.
Bytes EncodeAck(BYTE code, const Bytes &data = Bytes(10, 0));
Bytes EncodeConnectAck();
Bytes EncodeLiveReading(BYTE waveIndex, BYTE unit, float power, float reference);
// A request frame as the program sends it.
Bytes EncodeRequest(BYTE command, BYTE p1 = 0, BYTE p2 = 0, BYTE p3 = 0, BYTE p4 = 0, BYTE p5 = 0);

struct MeterClock {
    BYTE year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

class MeterModel {
public:
    std::vector<MeterRecord> records;
    BYTE waveIndex = 0;
    BYTE unit = 0;
    float livePower = -10.0f;
    float liveReference = 0.0f;
    MeterClock clock;
    float calibration = 0.0f;

    // The answer to one 10-byte request frame; empty when the meter stays
    // silent (calibration, or a frame it does not understand).
    Bytes Answer(const Bytes &request);

    // Records numbered 1..count with distinct, recognisable values.
    static std::vector<MeterRecord> SampleRecords(int count);

    // Held while the meter answers; a test locks it to read or change the
    // model while a fake meter serves it.
    std::mutex mutex;
};

class FakeMeter;

// Makes the fake meter answer every request frame it receives as `model`
// says, on the meter's own thread.
void AnswerWith(FakeMeter &meter, MeterModel &model);

} // namespace testsupport
