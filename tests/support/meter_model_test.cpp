/*
 * Checks the meter model by passing encoded requests to Answer and splitting its output with the
 * program's own frame assembler, so bytes that do not form whole frames show up as a wrong frame
 * count. The last test serves the model through a fake meter over a pseudo-terminal and compares
 * the bytes read there with the model's own answer.
 */
#include "meter_model.h"

#include "fakemeter.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testsupport {
namespace {

// The program's receiver must see each answer as whole frames: run them
// through the same assembler and count what comes out.
std::vector<Bytes> Frames(const Bytes &stream)
{
    // The assembler's state carries over from byte to byte; it starts empty on each call, so
    // frames from an earlier stream cannot leak in.
    BYTE inFrame = 0;
    int rxCount = 0;
    int rxBuf[RX_BUFFER_SIZE] = {};
    std::vector<Bytes> frames;
    for (BYTE b : stream)
        CollectFrameByte(b, inFrame, rxCount, rxBuf, [&](int length) { frames.emplace_back(rxBuf, rxBuf + length); });
    return frames;
}

TEST(MeterModel, AcknowledgesEveryCommandWithItsCode)
{
    struct Case {
        Bytes request;
        BYTE code;
    } cases[] = {
        {EncodeRequest(CMD_DISCONNECT), CMD_DISCONNECT},
        {EncodeRequest(CMD_FACTORY_RESET), REPLY_RESET_DONE},
        {EncodeRequest(CMD_WAVE_SWITCH, 4), CMD_WAVE_SWITCH},
        {EncodeRequest(CMD_DELETE_ONE, 0, 1), CMD_DELETE_ONE},
        {EncodeRequest(CMD_DELETE_ALL), CMD_DELETE_ALL},
        {EncodeRequest(CMD_SET_TIME, 24, 5, 9, 13, 7), CMD_SET_TIME},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh model, so that a state change from one case, such as deleting
        // every record, cannot affect the next.
        MeterModel meter;
        auto frames = Frames(meter.Answer(c.request));
        ASSERT_EQ(frames.size(), 1u);
        // An acknowledgement is AA, EE, the code, ten data bytes and BB: 1 + 1 + 1 + 10 + 1 = 14
        // bytes.
        EXPECT_EQ(frames[0].size(), 14u);
        EXPECT_EQ(frames[0][1], REPLY_TAG);
        EXPECT_EQ(frames[0][2], c.code);
    }
}

TEST(MeterModel, ConnectAckCarriesFourOnes)
{
    MeterModel meter;
    EXPECT_EQ(meter.Answer(EncodeRequest(CMD_CONNECT)), (Bytes{0xAA, 0xEE, 0x01, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0xBB}));
}

TEST(MeterModel, DownloadSendsEveryRecordThenTheDownloadAck)
{
    MeterModel meter;
    meter.records = MeterModel::SampleRecords(300);
    auto frames = Frames(meter.Answer(EncodeRequest(CMD_DOWNLOAD)));
    // 300 records plus the closing acknowledgement make 301 frames, and numbers above 255 test the
    // two number bytes, high byte first: record 300 is 1, 44.
    ASSERT_EQ(frames.size(), 301u);
    for (int n = 1; n <= 300; ++n) {
        ASSERT_EQ(frames[n - 1].size(), 19u) << n;
        EXPECT_EQ(frames[n - 1][1] * 256 + frames[n - 1][2], n);
    }
    EXPECT_EQ(frames.back()[2], CMD_DOWNLOAD);
}

TEST(MeterModel, RequestsChangeTheMetersState)
{
    MeterModel meter;
    meter.records = MeterModel::SampleRecords(3);
    meter.Answer(EncodeRequest(CMD_DELETE_ONE, 0, 2));
    ASSERT_EQ(meter.records.size(), 2u);
    EXPECT_EQ(meter.records[1].number, 2);             // renumbered
    // SampleRecords gives each record distinct values, so minute 3 identifies the record that was
    // third before the deletion.
    EXPECT_EQ(meter.records[1].minute, 3);             // the former third record
    meter.Answer(EncodeRequest(CMD_DELETE_ONE, 0, 9)); // no such position
    EXPECT_EQ(meter.records.size(), 2u);
    meter.Answer(EncodeRequest(CMD_DELETE_ALL));
    EXPECT_TRUE(meter.records.empty());

    meter.Answer(EncodeRequest(CMD_SET_TIME, 24, 5, 9, 13, 7));
    EXPECT_EQ(meter.clock.year, 24);
    EXPECT_EQ(meter.clock.minute, 7);

    BYTE bytes[4];
    FloatToBytes(-10.5f, bytes);
    EXPECT_TRUE(meter.Answer(EncodeRequest(CMD_CALIBRATE, bytes[0], bytes[1], bytes[2], bytes[3])).empty());
    EXPECT_EQ(meter.calibration, -10.5f);

    meter.Answer(EncodeRequest(CMD_WAVE_SWITCH, 3));
    meter.livePower = -7.0f;
    auto frames = Frames(meter.Answer(EncodeRequest(CMD_LIVE_READING)));
    ASSERT_EQ(frames.size(), 1u);
    // Byte 3 of the live reading carries the wave index set by the earlier switch request.
    EXPECT_EQ(frames[0][3], 3);
}

TEST(MeterModel, IgnoresWhatIsNotARequestFrame)
{
    MeterModel meter;
    EXPECT_TRUE(meter.Answer({0xAA, 0xCC, 0x01}).empty());
    // This has the shape of an acknowledgement, not a request, so the model stays silent.
    EXPECT_TRUE(meter.Answer({0xAA, 0xEE, 0x01, 0, 0, 0, 0, 0, 0, 0xBB}).empty());
    EXPECT_TRUE(meter.Answer(EncodeRequest(0x55)).empty());
}

TEST(AnswerWith, TheFakeMeterAnswersRequestsFromTheModelOverTheLine)
{
    FakeMeter meter;
    MeterModel model;
    model.records = MeterModel::SampleRecords(2);
    AnswerWith(meter, model);

    const int fd = ::open(meter.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const Bytes request = EncodeRequest(CMD_DOWNLOAD);
    ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));

    // The expected bytes come from a second download answer, which leaves the model's records
    // unchanged.
    const Bytes expected = model.Answer(request);
    Bytes got;
    // The answer can arrive in several reads; the 5-second poll makes a silent meter fail the test
    // instead of hanging it.
    while (got.size() < expected.size()) {
        pollfd p{fd, POLLIN, 0};
        ASSERT_GT(::poll(&p, 1, 5000), 0) << "no answer";
        uint8_t buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        got.insert(got.end(), buffer, buffer + n);
    }
    ::close(fd);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(meter.Requests().size(), 1u);
}

} // namespace
} // namespace testsupport
