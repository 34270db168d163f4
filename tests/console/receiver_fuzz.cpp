// Random byte streams through the receiver's frame assembly and decoding.
#include "console/protocol.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    BYTE inFrame = 0;
    int rxCount = 0;
    int rxBuf[RX_BUFFER_SIZE] = {};
    int waves[220] = {};
    for (int k = 0; k < 220; ++k)
        waves[k] = 800 + k;

    for (size_t i = 0; i < size; ++i) {
        if (!CollectFrameByte(data[i], inFrame, rxCount, rxBuf))
            continue;
        if (rxBuf[1] == REPLY_TAG) {
            const LiveReading live = DecodeLiveReading(rxBuf);
            (void)FormatLiveReading(WaveAt(waves, 220, live.waveIndex), live.power, live.reference);
        } else {
            const StoredRecord r = DecodeStoredRecord(rxBuf);
            (void)FormatRecordNumber(r.number);
            (void)FormatRecordDateTime(r);
            (void)FormatRecordWavelength(WaveAt(waves, 220, r.waveIndex), r.waveIndex);
            (void)FormatPowerCell(r.power);
            (void)FormatRelativeCell(r.power, r.reference);
        }
    }
    return 0;
}
