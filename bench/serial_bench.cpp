// The serial link into the full edition's main dialog, on the path the
// programs use (the fake meter on a pseudo-terminal, the link's worker, a
// synchronous message per byte through the toolkit's wake-up into the
// dialog's modal loop and its byte handler, offscreen platform), side by
// side in one run with its floor: a bare worker on the same kind of
// pseudo-terminal doing only what the link's design requires, one blocking
// round trip per byte into the same Qt event loop and one more per wake-up.
// Every byte is handed to the user-interface thread and back, so what any
// machine reaches is set by how fast it switches threads; the goals are
// ratios to the floor measured here and now:
// - bytes delivered per second: at least 0.9 times the floor's;
// - CPU of the link's threads per byte while bytes arrive at the line rate:
//   at most 1.1 times the floor's;
// - a 1,000-record download: at most 1.3 times the floor's time for the
//   same bytes in one burst plus the receiver's own time for them (the
//   dialog handed the bytes in process);
// - CPU of an open, idle port: at most 0.5 ms a second more than the same
//   loop without a port.
// The figures, their ratios and each goal, met or with what was measured,
// are printed at the end.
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

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace {

constexpr double kLineBytesPerSecond = 960.0; // 9600 baud, 10 bits a byte

// Waits in an event loop of the user-interface thread until a count of
// received bytes is reached; the loop ends as soon as it is.
class ByteCount {
public:
    void Note()
    {
        if (++m_bytes >= m_target && m_loop)
            m_loop->quit();
    }
    void RunUntil(size_t count)
    {
        if (m_bytes >= count)
            return;
        QEventLoop loop;
        m_target = count;
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
    }
    size_t Bytes() const { return m_bytes; }

private:
    size_t m_bytes = 0;
    size_t m_target = 0;
    QEventLoop *m_loop = nullptr;
};

// The full edition's dialog with a count of the bytes that reach its byte
// handler.
class CCountingDlg : public CDRQDlg {
    DECLARE_MESSAGE_MAP()

public:
    ByteCount m_count;

protected:
    afx_msg LRESULT OnCountedByte(WPARAM wParam, LPARAM lParam)
    {
        m_count.Note();
        return OnSerialByte(wParam, lParam);
    }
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

// CPU of the user-interface thread (this one) and of the link's other
// threads, apart.
struct Cpu {
    double ui = 0;
    double worker = 0;
    double Total() const { return ui + worker; }
    Cpu operator-(const Cpu &other) const { return {ui - other.ui, worker - other.worker}; }
    Cpu &operator+=(const Cpu &other)
    {
        ui += other.ui;
        worker += other.worker;
        return *this;
    }
};

const int g_uiThread = static_cast<int>(::gettid());

Cpu CpuOf(const std::set<int> &threads)
{
    std::set<int> others = threads;
    others.erase(g_uiThread);
    return {CpuSeconds({g_uiThread}), CpuSeconds(others)};
}

// The threads a link added to this process, with this one and those that
// were there before the fake meter, without the fake meter's own thread.
struct ThreadAccount {
    std::set<int> before = Threads();
    std::set<int> withMeter;
    std::set<int> linkThreads;
    void MeterStarted() { withMeter = Threads(); }
    void LinkStarted()
    {
        for (int id : Threads())
            if (!withMeter.count(id) || before.count(id))
                linkThreads.insert(id);
    }
};

// Runs an event loop until `done` holds (checked every few ms).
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

// The dialog's port opened on the fake meter, its worker running.
struct Link {
    explicit Link(testsupport::MeterModel *model = nullptr)
    {
        meter = std::make_unique<testsupport::FakeMeter>();
        threads.MeterStarted();
        if (model)
            testsupport::AnswerWith(*meter, *model);
        devices.Link(7, meter->DevicePath());
        CCountingDlg &dlg = *g_dialog;
        opened = dlg.m_port.OpenPort(&dlg, 7, 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512) && dlg.m_port.StartWorker();
        threads.LinkStarted();
    }
    ~Link()
    {
        g_dialog->m_port.RequestClose();
        RunUntil([] { return !g_dialog->m_port.m_bWorkerRunning; }, 5000);
    }
    Cpu LinkCpu() const { return CpuOf(threads.linkThreads); }
    ByteCount &Count() { return g_dialog->m_count; }

    ThreadAccount threads;
    testsupport::DeviceMapFolder devices;
    std::unique_ptr<testsupport::FakeMeter> meter;
    bool opened = false;
};

// The floor: what the link's design requires and nothing more. A worker
// opens the fake meter's terminal raw, waits in poll() for bytes (or the
// end), takes what is there in one read(), and hands each byte to the
// user-interface thread's event loop in a blocking round trip; one more
// round trip per wake-up stands for the notice of the wake-up's events.
struct FloorLink {
    FloorLink()
    {
        meter = std::make_unique<testsupport::FakeMeter>();
        threads.MeterStarted();
        fd = ::open(meter->DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios settings;
        opened = fd >= 0 && ::tcgetattr(fd, &settings) == 0;
        if (opened) {
            ::cfmakeraw(&settings);
            settings.c_cc[VMIN] = 0;
            settings.c_cc[VTIME] = 0;
            opened = ::tcsetattr(fd, TCSANOW, &settings) == 0 && ::tcflush(fd, TCIOFLUSH) == 0;
        }
        if (!opened)
            return;
        worker = std::thread([this] { Run(); });
        while (!started)
            std::this_thread::yield();
        threads.LinkStarted();
    }
    ~FloorLink()
    {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(stop, &one, sizeof one);
        // The worker may be in a round trip: serve it until it has ended.
        RunUntil([this] { return ended.load(); }, 5000);
        if (worker.joinable())
            worker.join();
        if (fd >= 0)
            ::close(fd);
        ::close(stop);
    }
    void Run()
    {
        started = true;
        uint8_t bytes[4096];
        for (;;) {
            pollfd fds[] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                break;
            if (fds[1].revents || (fds[0].revents & (POLLHUP | POLLERR)))
                break;
            const ssize_t n = ::read(fd, bytes, sizeof bytes);
            for (ssize_t i = 0; i < n; ++i)
                QMetaObject::invokeMethod(
                    &receiver, [this] { count.Note(); }, Qt::BlockingQueuedConnection);
            QMetaObject::invokeMethod(
                &receiver, [] {}, Qt::BlockingQueuedConnection);
        }
        ended = true;
    }
    Cpu LinkCpu() const { return CpuOf(threads.linkThreads); }
    ByteCount &Count() { return count; }

    ThreadAccount threads;
    std::unique_ptr<testsupport::FakeMeter> meter;
    QObject receiver; // lives in the user-interface thread
    ByteCount count;
    int fd = -1;
    int stop = ::eventfd(0, EFD_CLOEXEC);
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    std::thread worker;
    bool opened = false;
};

struct Side {
    double bytesPerSecond = 0;
    Cpu deliveryCpuPerByte; // while delivering as fast as it can
    Cpu lineCpuPerByte;     // at the line rate
};

struct Figures {
    Side program;
    Side floor;
    double idleNoPortMsPerSecond = -1;
    double idleOpenPortMsPerSecond = -1;
    double downloadSeconds = 0;
    Cpu downloadCpu; // a download's, mean
    double floorBurstSeconds = 0;
    double receiverSeconds = 0;
} g_figures;

Cpu PerByte(const Cpu &cpu, size_t bytes)
{
    const double n = static_cast<double>(bytes);
    return {cpu.ui / n, cpu.worker / n};
}

template <class AnyLink>
void Delivery(benchmark::State &state, AnyLink &link, Side &side)
{
    if (!link.opened) {
        state.SkipWithError("the port did not open");
        return;
    }
    const size_t chunk = static_cast<size_t>(state.range(0));
    size_t delivered = 0;
    double seconds = 0;
    Cpu cpu;
    for (auto _ : state) {
        const size_t target = link.Count().Bytes() + chunk;
        const Cpu before = link.LinkCpu();
        const auto start = std::chrono::steady_clock::now();
        link.meter->Send(testsupport::Bytes(chunk, 0x5A));
        link.Count().RunUntil(target);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += link.LinkCpu() - before;
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        delivered += chunk;
    }
    side.bytesPerSecond = static_cast<double>(delivered) / seconds;
    side.deliveryCpuPerByte = PerByte(cpu, delivered);
    state.counters["x_line_rate"] = side.bytesPerSecond / kLineBytesPerSecond;
}

void BM_ProgramDelivery(benchmark::State &state)
{
    Link link;
    Delivery(state, link, g_figures.program);
}
void BM_FloorDelivery(benchmark::State &state)
{
    FloorLink link;
    Delivery(state, link, g_figures.floor);
}
BENCHMARK(BM_FloorDelivery)->Arg(4096)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramDelivery)->Arg(4096)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// One byte every millisecond, a little faster than the line delivers.
template <class AnyLink>
void LineRate(benchmark::State &state, AnyLink &link, Side &side)
{
    if (!link.opened) {
        state.SkipWithError("the port did not open");
        return;
    }
    const size_t bytes = static_cast<size_t>(state.range(0));
    Cpu cpu;
    size_t delivered = 0;
    for (auto _ : state) {
        const size_t target = link.Count().Bytes() + bytes;
        const Cpu before = link.LinkCpu();
        link.meter->SendPaced(testsupport::Bytes(bytes, 0x5A), std::chrono::milliseconds(1));
        link.Count().RunUntil(target);
        cpu += link.LinkCpu() - before;
        delivered += bytes;
    }
    side.lineCpuPerByte = PerByte(cpu, delivered);
    state.counters["cpu_us_per_byte"] = side.lineCpuPerByte.Total() * 1e6;
}

void BM_ProgramCpuPerByteAtLineRate(benchmark::State &state)
{
    Link link;
    LineRate(state, link, g_figures.program);
}
void BM_FloorCpuPerByteAtLineRate(benchmark::State &state)
{
    FloorLink link;
    LineRate(state, link, g_figures.floor);
}
BENCHMARK(BM_FloorCpuPerByteAtLineRate)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProgramCpuPerByteAtLineRate)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Idle seconds of the dialog's loop: the worker blocks without a time limit
// and the loop sleeps. The same loop without a port is the reference.
double IdleCpuMsPerSecond(benchmark::State &state, const std::set<int> &threads)
{
    double cpu = 0;
    for (auto _ : state) {
        const double before = CpuOf(threads).Total();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        cpu += CpuOf(threads).Total() - before;
    }
    return cpu * 1000.0 / static_cast<double>(state.iterations());
}

void BM_IdleNoPortCpu(benchmark::State &state)
{
    g_figures.idleNoPortMsPerSecond = IdleCpuMsPerSecond(state, Threads());
    state.counters["cpu_ms_per_idle_second"] = g_figures.idleNoPortMsPerSecond;
}
void BM_IdleOpenPortCpu(benchmark::State &state)
{
    Link link;
    if (!link.opened) {
        state.SkipWithError("the port did not open");
        return;
    }
    RunUntil([] { return false; }, 100); // past the worker's start
    g_figures.idleOpenPortMsPerSecond = IdleCpuMsPerSecond(state, link.threads.linkThreads);
    state.counters["cpu_ms_per_idle_second"] = g_figures.idleOpenPortMsPerSecond;
}
BENCHMARK(BM_IdleNoPortCpu)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleOpenPortCpu)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kDownloadRecords = 1000;

// What the meter answers to the download request.
testsupport::Bytes DownloadReply(int records)
{
    testsupport::MeterModel model;
    model.records = testsupport::MeterModel::SampleRecords(records);
    return model.Answer(testsupport::EncodeRequest(CMD_DOWNLOAD));
}

// The download button's request, the meter's records and acknowledgement,
// each record a row of the list, until the download-complete box.
void BM_ProgramDownload(benchmark::State &state)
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
    double seconds = 0;
    Cpu cpu;
    for (auto _ : state) {
        dlg.m_list.DeleteAllItems();
        win32::ClearShownMessageBoxes();
        const Cpu before = link.LinkCpu();
        const auto start = std::chrono::steady_clock::now();
        dlg.m_port.QueueWrite(download.data(), static_cast<int>(download.size()));
        if (!RunUntil([] { return !win32::ShownMessageBoxes().empty(); }, 60000)) {
            state.SkipWithError("no download-complete box");
            return;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += link.LinkCpu() - before;
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        if (dlg.m_list.GetItemCount() != records) {
            state.SkipWithError("rows missing");
            return;
        }
    }
    g_figures.downloadSeconds = seconds / static_cast<double>(state.iterations());
    g_figures.downloadCpu = PerByte(cpu, static_cast<size_t>(state.iterations()));
}

// The same bytes through the floor, sent in one burst.
void BM_FloorDownloadBurst(benchmark::State &state)
{
    FloorLink link;
    if (!link.opened) {
        state.SkipWithError("the port did not open");
        return;
    }
    const testsupport::Bytes reply = DownloadReply(static_cast<int>(state.range(0)));
    double seconds = 0;
    for (auto _ : state) {
        const size_t target = link.Count().Bytes() + reply.size();
        const auto start = std::chrono::steady_clock::now();
        link.meter->Send(reply);
        link.Count().RunUntil(target);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    g_figures.floorBurstSeconds = seconds / static_cast<double>(state.iterations());
}

// The receiver's own time: the same bytes handed to the dialog's byte
// handler in process, until the download-complete box, the list drawn.
void BM_ReceiverOwnTime(benchmark::State &state)
{
    const int records = static_cast<int>(state.range(0));
    const testsupport::Bytes reply = DownloadReply(records);
    CCountingDlg &dlg = *g_dialog;
    double seconds = 0;
    for (auto _ : state) {
        dlg.m_list.DeleteAllItems();
        win32::ClearShownMessageBoxes();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        for (BYTE b : reply)
            dlg.SendMessage(WM_SERIAL_BYTE, b, 7);
        QApplication::processEvents();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        if (dlg.m_list.GetItemCount() != records || win32::ShownMessageBoxes().empty()) {
            state.SkipWithError("rows or the download-complete box missing");
            return;
        }
    }
    g_figures.receiverSeconds = seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FloorDownloadBurst)->Arg(kDownloadRecords)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiverOwnTime)->Arg(kDownloadRecords)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramDownload)->Arg(kDownloadRecords)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintGoals()
{
    const Figures &f = g_figures;
    const double us = 1e6;
    auto verdict = [](bool measured, bool met) { return !measured ? "NOT MEASURED" : met ? "met" : "NOT MET"; };
    auto cpuSplit = [&](const char *what, const Cpu &program, const Cpu &floor) {
        std::printf("    %s, us per byte: program %.1f (worker %.1f, dialog's thread %.1f), floor %.1f (worker "
                    "%.1f, event loop's thread %.1f)\n",
                    what, program.Total() * us, program.worker * us, program.ui * us, floor.Total() * us,
                    floor.worker * us, floor.ui * us);
    };

    std::printf("\n%-44s %-10s %-10s %-10s %-8s %s\n", "serial link into the dialog", "floor", "program", "ratio",
                "goal", "");

    const bool haveDelivery = f.floor.bytesPerSecond > 0 && f.program.bytesPerSecond > 0;
    const double delivery = haveDelivery ? f.program.bytesPerSecond / f.floor.bytesPerSecond : 0;
    std::printf("%-44s %-10.1f %-10.1f %-10.2f %-8s %s\n", "delivery, times the 960 B/s line",
                f.floor.bytesPerSecond / kLineBytesPerSecond, f.program.bytesPerSecond / kLineBytesPerSecond, delivery,
                ">= 0.9", verdict(haveDelivery, delivery >= 0.9));
    if (haveDelivery && delivery < 0.9)
        cpuSplit("CPU while delivering", f.program.deliveryCpuPerByte, f.floor.deliveryCpuPerByte);

    const bool haveCpu = f.floor.lineCpuPerByte.Total() > 0 && f.program.lineCpuPerByte.Total() > 0;
    const double cpu = haveCpu ? f.program.lineCpuPerByte.Total() / f.floor.lineCpuPerByte.Total() : 0;
    std::printf("%-44s %-10.1f %-10.1f %-10.2f %-8s %s\n", "CPU us per byte at the line rate",
                f.floor.lineCpuPerByte.Total() * us, f.program.lineCpuPerByte.Total() * us, cpu, "<= 1.1",
                verdict(haveCpu, cpu <= 1.1));
    if (haveCpu && cpu > 1.1)
        cpuSplit("CPU at the line rate", f.program.lineCpuPerByte, f.floor.lineCpuPerByte);

    const double budget = f.floorBurstSeconds + f.receiverSeconds;
    const bool haveDownload = f.downloadSeconds > 0 && f.floorBurstSeconds > 0 && f.receiverSeconds > 0;
    const double download = haveDownload ? f.downloadSeconds / budget : 0;
    std::printf("%-44s %-10.3f %-10.3f %-10.2f %-8s %s\n", "1,000-record download, s (floor: burst+receiver)", budget,
                f.downloadSeconds, download, "<= 1.3", verdict(haveDownload, download <= 1.3));
    if (haveDownload && download > 1.3)
        std::printf("    the floor's burst of the same bytes %.3f s, the receiver's own time %.3f s, the download "
                    "%.3f s: %.3f s more than both; CPU of the download %.3f s (worker %.3f, dialog's thread "
                    "%.3f)\n",
                    f.floorBurstSeconds, f.receiverSeconds, f.downloadSeconds, f.downloadSeconds - budget,
                    f.downloadCpu.Total(), f.downloadCpu.worker, f.downloadCpu.ui);

    const bool haveIdle = f.idleNoPortMsPerSecond >= 0 && f.idleOpenPortMsPerSecond >= 0;
    const double idle = f.idleOpenPortMsPerSecond - f.idleNoPortMsPerSecond;
    std::printf("%-44s %-10.3f %-10.3f %-+10.3f %-8s %s\n", "idle CPU ms a second (floor: loop, no port)",
                f.idleNoPortMsPerSecond, f.idleOpenPortMsPerSecond, idle, "<= +0.5", verdict(haveIdle, idle <= 0.5));
    if (haveIdle && idle > 0.5)
        std::printf("    an open, idle port costs %.3f ms of CPU a second more than the same loop without one\n", idle);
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
