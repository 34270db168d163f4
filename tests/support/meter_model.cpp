/*
 * Encodes the meter's reply frames and answers host requests from a list of records and a few
 * state fields held in MeterModel. Answer checks a 10-byte request frame, switches on its command
 * byte and returns the bytes to send, which may be several frames or nothing. Some commands also
 * change the model. AnswerWith connects a model to a FakeMeter, calling Answer under the model's
 * mutex on the meter's thread and queueing any reply.
 */
#include "meter_model.h"

#include "fakemeter.h"

namespace testsupport {

namespace {

void AppendFloat(Bytes &frame, float value)
{
    BYTE bytes[4];
    FloatToBytes(value, bytes);
    frame.insert(frame.end(), bytes, bytes + 4);
}

bool IsRequestFrame(const Bytes &request)
{
    return request.size() == REQUEST_FRAME_LENGTH && request[0] == FRAME_START && request[1] == REQUEST_TAG &&
           request[9] == FRAME_END;
}

} // namespace

Bytes EncodeStoredRecord(const MeterRecord &r)
{
    // The record frame is 19 bytes: start, the number's high then low byte, the wave index, 4
    // power bytes, six date and flag bytes, 4 reference bytes and end. It has no tag, and the
    // number keeps only its low 16 bits.
    Bytes frame = {FRAME_START, static_cast<BYTE>(r.number >> 8), static_cast<BYTE>(r.number), r.waveIndex};
    AppendFloat(frame, r.power);
    frame.insert(frame.end(), {r.year, r.month, r.day, r.hour, r.minute, r.referenceFlag});
    AppendFloat(frame, r.reference);
    frame.push_back(FRAME_END);
    return frame;
}

Bytes EncodeAck(BYTE code, const Bytes &data)
{
    Bytes frame;
    // The 4 extra bytes are the start, tag, code and end.
    frame.reserve(data.size() + 4);
    frame.push_back(FRAME_START);
    frame.push_back(REPLY_TAG);
    frame.push_back(code);
    for (BYTE b : data) // element-wise: GCC 12 misreads a range insert here (-Warray-bounds)
        frame.push_back(b);
    frame.push_back(FRAME_END);
    return frame;
}

Bytes EncodeConnectAck() { return EncodeAck(CMD_CONNECT, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0}); }

Bytes EncodeLiveReading(BYTE waveIndex, BYTE unit, float power, float reference)
{
    Bytes frame = {FRAME_START, REPLY_TAG, CMD_LIVE_READING, waveIndex, unit};
    AppendFloat(frame, power);
    AppendFloat(frame, reference);
    frame.push_back(FRAME_END);
    return frame;
}

Bytes EncodeRequest(BYTE command, BYTE p1, BYTE p2, BYTE p3, BYTE p4, BYTE p5)
{
    // The sixth parameter byte is always 0x00 in these requests.
    return {FRAME_START, REQUEST_TAG, command, p1, p2, p3, p4, p5, 0x00, FRAME_END};
}

Bytes MeterModel::Answer(const Bytes &request)
{
    // Anything that is not a well-formed request gets no reply.
    if (!IsRequestFrame(request))
        return {};
    const BYTE command = request[2];
    switch (command) {
    case CMD_CONNECT:
        return EncodeConnectAck();
    case CMD_DISCONNECT:
        return EncodeAck(CMD_DISCONNECT);
    // All stored records go out back to back, followed by the download ack. An empty list gives
    // just the ack.
    case CMD_DOWNLOAD: {
        Bytes answer;
        for (const MeterRecord &r : records) {
            Bytes frame = EncodeStoredRecord(r);
            answer.insert(answer.end(), frame.begin(), frame.end());
        }
        Bytes done = EncodeAck(CMD_DOWNLOAD);
        answer.insert(answer.end(), done.begin(), done.end());
        return answer;
    }
    case CMD_CALIBRATE:
        // The float is taken from parameter bytes p1..p4, and no reply is sent.
        calibration = BytesToFloat(&request[3]);
        return {};
    case CMD_FACTORY_RESET:
        return EncodeAck(REPLY_RESET_DONE);
    case CMD_WAVE_SWITCH:
        waveIndex = request[3];
        return EncodeAck(CMD_WAVE_SWITCH);
    case CMD_DELETE_ONE: {
        // The meter deletes the record at that 1-based position and numbers
        // the rest anew, as the program expects when it downloads again.
        const size_t position = static_cast<size_t>(request[3] << 8 | request[4]);
        // Position 0, or one past the count, deletes nothing but is still acknowledged.
        if (position >= 1 && position <= records.size()) {
            records.erase(records.begin() + static_cast<long>(position - 1));
            // For example, deleting position 2 of three records leaves numbers 1 and 2.
            for (size_t k = 0; k < records.size(); ++k)
                records[k].number = static_cast<int>(k + 1);
        }
        return EncodeAck(CMD_DELETE_ONE);
    }
    case CMD_DELETE_ALL:
        records.clear();
        return EncodeAck(CMD_DELETE_ALL);
    case CMD_SET_TIME:
        // Stores parameter bytes p1..p5 as the meter's clock.
        clock = MeterClock{request[3], request[4], request[5], request[6], request[7]};
        return EncodeAck(CMD_SET_TIME);
    case CMD_LIVE_READING:
        // Uses the wave index set by the last wave-switch request.
        return EncodeLiveReading(waveIndex, unit, livePower, liveReference);
    default:
        return {};
    }
}

std::vector<MeterRecord> MeterModel::SampleRecords(int count)
{
    std::vector<MeterRecord> records;
    for (int n = 1; n <= count; ++n) {
        MeterRecord r;
        r.number = n;
        r.waveIndex = static_cast<BYTE>(n % 4);
        // Power cycles every 100 records. For example, n=5 gives -10 - 5/4 = -11.25.
        r.power = -10.0f - static_cast<float>(n % 100) / 4.0f;
        r.year = 24;
        r.month = static_cast<BYTE>(1 + n % 12);
        r.day = static_cast<BYTE>(1 + n % 28);
        r.hour = static_cast<BYTE>(n % 24);
        r.minute = static_cast<BYTE>(n % 60);
        r.referenceFlag = static_cast<BYTE>(n % 2);
        // Reference cycles every 7 records. For example, n=3 gives -3 - 3/2 = -4.5.
        r.reference = -3.0f - static_cast<float>(n % 7) / 2.0f;
        records.push_back(r);
    }
    return records;
}

void AnswerWith(FakeMeter &meter, MeterModel &model)
{
    // The model is captured by reference, so it must outlive the meter's use of this handler.
    meter.SetRequestHandler([&model](FakeMeter &self, const RequestFrame &frame) {
        Bytes answer;
        {
            std::lock_guard lock(model.mutex);
            answer = model.Answer(Bytes(frame.begin(), frame.end()));
        }
        // Send runs after the model's lock is released, so the model mutex is never held while the
        // meter's mutex is taken.
        if (!answer.empty())
            self.Send(std::move(answer));
    });
}

} // namespace testsupport
