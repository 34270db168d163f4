// The reply receiver with the full edition's main dialog on screen
// (offscreen platform): stored records decoded and listed per second, handed
// to OnSerialByte byte by byte in process (goal: at least 50,000 per
// second). A download over a pseudo-terminal is in bench_serial.
#include "console/drq.h"
#include "fulledition/drqdlg.h"
#include "meter_model.h"
#include "maindialoghost.h"
#include "win32/message.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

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

} // namespace

int main(int argc, char **argv) { return RunBenchmarksInMainDialog(argc, argv, g_dialog); }
