// The reply receiver with the full edition's main dialog on screen
// (offscreen platform):
// - stored records decoded and listed per second, handed to OnSerialByte
//   byte by byte in process (goal: at least 50,000 per second);
// - a download of 1,000 records from the fake meter over a pseudo-terminal
//   at full speed, against the time the same bytes take on the 9600-baud
//   line (goal: at least 20 times faster).
#include "console/drq.h"
#include "fulledition/drqdlg.h"
#include "devicemapfolder.h"
#include "dialogbytes.h"
#include "fakemeter.h"
#include "meter_model.h"
#include "mfc/framework.h"
#include "mfc/winapp.h"
#include "win32/message.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <string>

namespace {

CDRQDlg *g_dialog = nullptr;

testsupport::Bytes RecordStream(int count)
{
    testsupport::Bytes stream;
    for (const testsupport::MeterRecord &r : testsupport::MeterModel::SampleRecords(count)) {
        const testsupport::Bytes frame = testsupport::EncodeStoredRecord(r);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

void BM_RecordsThroughTheReceiver(benchmark::State &state)
{
    CDRQDlg &dlg = *g_dialog;
    const int records = static_cast<int>(state.range(0));
    const testsupport::Bytes stream = RecordStream(records);
    for (auto _ : state) {
        for (BYTE b : stream)
            dlg.SendMessage(WM_SERIAL_BYTE, b, 1);
        QApplication::processEvents(); // the list view catches up with its rows
        state.PauseTiming();
        if (dlg.m_list.GetItemCount() != records)
            state.SkipWithError("rows missing");
        dlg.m_list.DeleteAllItems();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RecordsThroughTheReceiver)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DownloadOverPseudoTerminal(benchmark::State &state)
{
    CDRQDlg &dlg = *g_dialog;
    const int records = static_cast<int>(state.range(0));
    testsupport::DeviceMapFolder devices;
    testsupport::FakeMeter meter;
    testsupport::MeterModel model;
    model.records = testsupport::MeterModel::SampleRecords(records);
    testsupport::AnswerWith(meter, model);
    devices.Link(7, meter.DevicePath());
    if (!dlg.m_port.OpenPort(&dlg, 7, 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512) || !dlg.m_port.StartWorker()) {
        state.SkipWithError("the port did not open");
        return;
    }
    const testsupport::Bytes download = testsupport::EncodeRequest(CMD_DOWNLOAD);
    // Records and the download-complete acknowledgement.
    const double lineBytes = records * 19.0 + 14.0;
    const double lineSeconds = lineBytes / 960.0; // 9600 baud, 10 bits a byte

    double seconds = 0;
    for (auto _ : state) {
        dlg.m_list.DeleteAllItems();
        win32::ClearShownMessageBoxes();
        const auto start = std::chrono::steady_clock::now();
        dlg.m_port.QueueWrite(download.data(), static_cast<int>(download.size()));
        if (!dialogbytes::RunUntil([] { return !win32::ShownMessageBoxes().empty(); }, 60000)) {
            state.SkipWithError("no download-complete box");
            break;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        if (dlg.m_list.GetItemCount() != records) {
            state.SkipWithError("rows missing");
            break;
        }
    }
    dlg.m_port.RequestClose();
    dialogbytes::RunUntil([&] { return dlg.m_port.m_hPort == nullptr; }, 5000);
    const double mean = seconds / static_cast<double>(state.iterations());
    state.counters["line_s"] = lineSeconds;
    state.counters["download_s"] = mean;
    state.counters["times_faster"] = lineSeconds / mean; // goal: at least 20
}
BENCHMARK(BM_DownloadOverPseudoTerminal)->Arg(1000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    mfc::PrepareToolkit();
    QApplication application(argc, argv);
    mfc::InitFramework();
    AfxWinInit((QCoreApplication::applicationDirPath() + "/VXL").toUtf8().constData());
    // The download-complete boxes close at once.
    win32::SetMessageBoxResponder([](const win32::MessageBoxRequest &) { return std::optional<int>(IDOK); });
    {
        CDRQDlg dlg;
        g_dialog = &dlg;
        QTimer::singleShot(0, [&] {
            dlg.KillTimer(LIVE_TIMER_ID);
            benchmark::RunSpecifiedBenchmarks();
            dlg.EndDialog(IDOK);
        });
        dlg.DoModal();
        g_dialog = nullptr;
    }
    win32::SetMessageBoxResponder(nullptr);
    benchmark::Shutdown();
    mfc::ShutdownFramework();
    return 0;
}
