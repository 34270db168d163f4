// The serial link into the full edition's main dialog, on the path the
// programs use: the fake meter on a pseudo-terminal, the link's worker, a
// synchronous message per byte through the toolkit's wake-up into the
// dialog's modal loop and its byte handler (offscreen platform). In one run:
// - bytes per second delivered, against the 9600-baud line's 960 (goal: at
//   least 100 times the line rate);
// - CPU of the worker and the user-interface thread per byte while bytes
//   arrive at the line rate (goal: at most 20 us, 2% of a core);
// - CPU of an open port with nothing arriving (goal: 0);
// - a download of 1,000 records against its line time (goal: at least 50
//   times faster).
// The goals and the figures are printed at the end.
#include "console/drq.h"
#include "fulledition/drqdlg.h"
#include "devicemapfolder.h"
#include "fakemeter.h"
#include "meter_model.h"
#include "maindialoghost.h"
#include "win32/message.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

constexpr double kLineBytesPerSecond = 960.0; // 9600 baud, 10 bits a byte

// The full edition's dialog with a count of the bytes that reach its byte
// handler; the event loop waiting for a count ends as soon as it is reached.
class CCountingDlg : public CDRQDlg {
    DECLARE_MESSAGE_MAP()

public:
    void RunUntilBytes(size_t count)
    {
        if (m_bytes >= count)
            return;
        QEventLoop loop;
        m_target = count;
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
    }
    size_t m_bytes = 0;

protected:
    afx_msg LRESULT OnCountedByte(WPARAM wParam, LPARAM lParam)
    {
        if (++m_bytes >= m_target && m_loop)
            m_loop->quit();
        return OnSerialByte(wParam, lParam);
    }

private:
    size_t m_target = 0;
    QEventLoop *m_loop = nullptr;
};

BEGIN_MESSAGE_MAP(CCountingDlg, CDRQDlg)
    ON_MESSAGE(WM_SERIAL_BYTE, &CCountingDlg::OnCountedByte)
END_MESSAGE_MAP()

CCountingDlg *g_dialog = nullptr;

// The threads of this process and the CPU time each has used, from the
// scheduler's own account (nanoseconds).
std::set<int> Threads()
{
    std::set<int> ids;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(std::stoi(entry.path().filename().string()));
    return ids;
}

double CpuSeconds(const std::set<int> &threads)
{
    double seconds = 0;
    for (int id : threads) {
        std::ifstream stat("/proc/self/task/" + std::to_string(id) + "/schedstat");
        unsigned long long onCpu = 0;
        if (stat >> onCpu)
            seconds += static_cast<double>(onCpu) * 1e-9;
    }
    return seconds;
}

// Runs the dialog's loop until `done` holds (checked every few ms).
bool RunUntil(const std::function<bool()> &done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || std::chrono::steady_clock::now() > end)
            loop.quit();
    });
    check.start(2);
    if (!done())
        loop.exec();
    return done();
}

// The dialog's port opened on the fake meter, its worker running; the CPU
// account covers the worker and this (the user-interface) thread, not the
// fake meter's thread.
struct Link {
    explicit Link(testsupport::MeterModel *model = nullptr)
    {
        const std::set<int> before = Threads();
        meter = std::make_unique<testsupport::FakeMeter>();
        const std::set<int> withMeter = Threads();
        if (model)
            testsupport::AnswerWith(*meter, *model);
        devices.Link(7, meter->DevicePath());
        CCountingDlg &dlg = *g_dialog;
        opened = dlg.m_port.OpenPort(&dlg, 7, 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512) && dlg.m_port.StartWorker();
        for (int id : Threads())
            if (!withMeter.count(id) || before.count(id))
                linkThreads.insert(id);
    }
    ~Link()
    {
        g_dialog->m_port.RequestClose();
        RunUntil([] { return !g_dialog->m_port.m_bWorkerRunning; }, 5000);
    }
    double LinkCpuSeconds() const { return CpuSeconds(linkThreads); }

    testsupport::DeviceMapFolder devices;
    std::unique_ptr<testsupport::FakeMeter> meter;
    std::set<int> linkThreads;
    bool opened = false;
};

struct Figures {
    double timesLineRate = 0;
    double cpuUsPerByte = 0;
    double idleCpuMsPerSecond = -1;
    double downloadTimesFaster = 0;
} g_figures;

void BM_BytesDeliveredPerSecond(benchmark::State &state)
{
    const size_t chunk = static_cast<size_t>(state.range(0));
    Link link;
    if (!link.opened) {
        state.SkipWithError("the port did not open");
        return;
    }
    CCountingDlg &dlg = *g_dialog;
    size_t delivered = 0;
    double seconds = 0;
    for (auto _ : state) {
        const size_t target = dlg.m_bytes + chunk;
        const auto start = std::chrono::steady_clock::now();
        link.meter->Send(testsupport::Bytes(chunk, 0x5A));
        dlg.RunUntilBytes(target);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        delivered += chunk;
    }
    const double rate = static_cast<double>(delivered) / seconds;
    state.counters["bytes_per_s"] = rate;
    state.counters["x_line_rate"] = rate / kLineBytesPerSecond; // goal: at least 100
    g_figures.timesLineRate = rate / kLineBytesPerSecond;
}
BENCHMARK(BM_BytesDeliveredPerSecond)->Arg(4096)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// One byte every millisecond, a little faster than the line delivers.
void BM_CpuPerByteAtLineRate(benchmark::State &state)
{
    const size_t bytes = static_cast<size_t>(state.range(0));
    Link link;
    if (!link.opened) {
        state.SkipWithError("the port did not open");
        return;
    }
    CCountingDlg &dlg = *g_dialog;
    double cpu = 0;
    size_t delivered = 0;
    for (auto _ : state) {
        const size_t target = dlg.m_bytes + bytes;
        const double before = link.LinkCpuSeconds();
        link.meter->SendPaced(testsupport::Bytes(bytes, 0x5A), std::chrono::milliseconds(1));
        dlg.RunUntilBytes(target);
        cpu += link.LinkCpuSeconds() - before;
        delivered += bytes;
    }
    g_figures.cpuUsPerByte = cpu * 1e6 / static_cast<double>(delivered);
    state.counters["cpu_us_per_byte"] = g_figures.cpuUsPerByte; // goal: at most 20
}
BENCHMARK(BM_CpuPerByteAtLineRate)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worker blocks without a time limit and the dialog's loop sleeps: an
// idle second costs the link no CPU time.
void BM_IdleOpenPortCpu(benchmark::State &state)
{
    Link link;
    if (!link.opened) {
        state.SkipWithError("the port did not open");
        return;
    }
    RunUntil([] { return false; }, 100); // past the worker's start
    double cpu = 0;
    for (auto _ : state) {
        const double before = link.LinkCpuSeconds();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        cpu += link.LinkCpuSeconds() - before;
    }
    g_figures.idleCpuMsPerSecond = cpu * 1000.0 / static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_idle_second"] = g_figures.idleCpuMsPerSecond; // goal: 0
}
BENCHMARK(BM_IdleOpenPortCpu)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The download button's request, the meter's records and acknowledgement,
// each record a row of the list, until the download-complete box.
void BM_DownloadOverPseudoTerminal(benchmark::State &state)
{
    const int records = static_cast<int>(state.range(0));
    testsupport::MeterModel model;
    model.records = testsupport::MeterModel::SampleRecords(records);
    Link link(&model);
    if (!link.opened) {
        state.SkipWithError("the port did not open");
        return;
    }
    CCountingDlg &dlg = *g_dialog;
    const testsupport::Bytes download = testsupport::EncodeRequest(CMD_DOWNLOAD);
    const double lineSeconds = (records * 19.0 + 14.0) / kLineBytesPerSecond;
    double seconds = 0;
    for (auto _ : state) {
        dlg.m_list.DeleteAllItems();
        win32::ClearShownMessageBoxes();
        const auto start = std::chrono::steady_clock::now();
        dlg.m_port.QueueWrite(download.data(), static_cast<int>(download.size()));
        if (!RunUntil([] { return !win32::ShownMessageBoxes().empty(); }, 60000)) {
            state.SkipWithError("no download-complete box");
            return;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        if (dlg.m_list.GetItemCount() != records) {
            state.SkipWithError("rows missing");
            return;
        }
    }
    const double mean = seconds / static_cast<double>(state.iterations());
    state.counters["line_s"] = lineSeconds;
    state.counters["download_s"] = mean;
    state.counters["times_faster"] = lineSeconds / mean; // goal: at least 50
    g_figures.downloadTimesFaster = lineSeconds / mean;
}
BENCHMARK(BM_DownloadOverPseudoTerminal)->Arg(1000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintGoals()
{
    auto verdict = [](bool met) { return met ? "met" : "NOT MET"; };
    const Figures &f = g_figures;
    std::printf("\n%-46s %-12s %-12s %s\n", "serial link into the dialog", "goal", "measured", "");
    std::printf("%-46s %-12s %-12.1f %s\n", "delivery, times the 960 B/s line", ">= 100", f.timesLineRate,
                verdict(f.timesLineRate >= 100));
    std::printf("%-46s %-12s %-12.1f %s\n", "CPU us per byte at the line rate", "<= 20", f.cpuUsPerByte,
                verdict(f.cpuUsPerByte > 0 && f.cpuUsPerByte <= 20));
    std::printf("%-46s %-12s %-12.3f %s\n", "CPU ms per second, open port, idle", "0 (< 0.5)", f.idleCpuMsPerSecond,
                verdict(f.idleCpuMsPerSecond >= 0 && f.idleCpuMsPerSecond < 0.5));
    std::printf("%-46s %-12s %-12.1f %s\n", "1,000-record download, times its line time", ">= 50",
                f.downloadTimesFaster, verdict(f.downloadTimesFaster >= 50));
}

} // namespace

int main(int argc, char **argv)
{
    const int result = RunBenchmarksInMainDialog(argc, argv, g_dialog, [] {
        // The download-complete boxes are seen, and close at once.
        win32::RecordShownMessageBoxes(true);
        win32::SetMessageBoxResponder([](const win32::MessageBoxRequest &) { return std::optional<int>(IDOK); });
    });
    win32::SetMessageBoxResponder(nullptr);
    PrintGoals();
    return result;
}
