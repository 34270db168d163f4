/*
 * Checks that a link which opens, writes one frame, waits for its completion and is destroyed
 * leaves no debug output.
 */
#include "linkharness.h"

using namespace serialtest;

namespace {

TEST_F(SerialLinkTest, TheReferenceEditionWritesNoTraceLines)
{
    {
        CSerialPort port;
        OpenAndStart(port);
        port.QueueWrite(kDownload.data(), 10);
        ASSERT_TRUE(PumpUntil([&] { return meter.Received().size() >= 10; }));
        ASSERT_TRUE(PumpUntil([&] { return owner.Count(WM_SERIAL_WRITE_DONE) == 1; }));
    }
    EXPECT_TRUE(win32::DebugOutput().empty());
}

} // namespace
