// The dialog's serial link opened on the fake meter, ready for bytes.
#pragma once

#include "fakemeter.h"
#include "meter_model.h"
#include "refedition/drqdlg.h"

#include <gtest/gtest.h>

// Opens COM`port` as the port button does. The worker purges the port as it
// starts, so bytes the meter sends before then are lost: one frame written
// through the worker shows that it reads from now on.
inline void OpenPortToMeter(CDRQDlg &dlg, testsupport::FakeMeter &meter, int port)
{
    ASSERT_TRUE(dlg.m_port.OpenPort(&dlg, port, 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512));
    dlg.m_port.StartWorker();
    const size_t before = meter.Received().size();
    const testsupport::Bytes probe = testsupport::EncodeRequest(CMD_CONNECT);
    dlg.m_port.QueueWrite(probe.data(), static_cast<int>(probe.size()));
    ASSERT_TRUE(meter.WaitForReceived(before + probe.size()));
}
