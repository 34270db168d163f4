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
// Each figure is taken in rounds, the floor and the program one after the
// other in each, and judged on the median of the rounds' ratios. The
// figures, their ratios and each goal, met or with what was measured, are
// printed at the end.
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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

// The machine's load changes from one second to the next, so each figure
// is measured in rounds, the floor and the program one after the other in
// each, and a goal is judged on the median of the rounds' ratios.
constexpr int kRounds = 5;

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A figure of both sides, round by round, with the CPU behind it.
struct Paired {
    std::vector<double> floor;
    std::vector<double> program;
    std::vector<double> ratio; // program / floor, round by round
    Cpu floorCpu;              // summed over the rounds
    Cpu programCpu;
    void Add(double floorValue, double programValue)
    {
        floor.push_back(floorValue);
        program.push_back(programValue);
        ratio.push_back(floorValue > 0 ? programValue / floorValue : 0);
    }
    bool Measured() const { return !ratio.empty(); }
};

struct Figures {
    Paired delivery;        // times the line rate
    Paired lineCpu;         // us per byte at the line rate
    Paired download;        // s: the floor's burst plus the receiver's own time, the program's download
    double receiverSeconds; // the receiver's own time, median
    double idleNoPortMsPerSecond = -1;
    double idleOpenPortMsPerSecond = -1;
} g_figures;

// Sends `bytes` (at once, or one a millisecond) and waits until they have
// all been counted: the seconds it took and the CPU the link used.
template <class AnyLink>
std::pair<double, Cpu> Deliver(AnyLink &link, const testsupport::Bytes &bytes, bool paced)
{
    const size_t target = link.Count().Bytes() + bytes.size();
    const Cpu before = link.LinkCpu();
    const auto start = std::chrono::steady_clock::now();
    if (paced)
        link.meter->SendPaced(bytes, std::chrono::milliseconds(1));
    else
        link.meter->Send(bytes);
    link.Count().RunUntil(target);
    return {SecondsSince(start), link.LinkCpu() - before};
}

// Both links open at once, each on its own fake meter; the one not measured
// waits without a time limit.
bool BothOpen(benchmark::State &state, const Link &link, const FloorLink &floor)
{
    if (!link.opened || !floor.opened)
        state.SkipWithError("a port did not open");
    return link.opened && floor.opened;
}

// Bytes delivered per second, 4,096 at a time.
void BM_Delivery(benchmark::State &state)
{
    Link link;
    FloorLink floor;
    if (!BothOpen(state, link, floor))
        return;
    const testsupport::Bytes chunk(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        const auto [floorSeconds, floorCpu] = Deliver(floor, chunk, false);
        const auto [programSeconds, programCpu] = Deliver(link, chunk, false);
        const double bytes = static_cast<double>(chunk.size());
        g_figures.delivery.Add(bytes / floorSeconds / kLineBytesPerSecond,
                               bytes / programSeconds / kLineBytesPerSecond);
        g_figures.delivery.floorCpu += floorCpu;
        g_figures.delivery.programCpu += programCpu;
    }
    state.counters["floor_x_line"] = Median(g_figures.delivery.floor);
    state.counters["program_x_line"] = Median(g_figures.delivery.program);
    state.counters["ratio"] = Median(g_figures.delivery.ratio);
}
BENCHMARK(BM_Delivery)->Arg(4096)->Iterations(kRounds)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU per byte while the meter sends one byte a millisecond, a little faster
// than the line delivers.
void BM_CpuPerByteAtLineRate(benchmark::State &state)
{
    Link link;
    FloorLink floor;
    if (!BothOpen(state, link, floor))
        return;
    const testsupport::Bytes bytes(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        const Cpu floorCpu = Deliver(floor, bytes, true).second;
        const Cpu programCpu = Deliver(link, bytes, true).second;
        const double n = static_cast<double>(bytes.size());
        g_figures.lineCpu.Add(floorCpu.Total() * 1e6 / n, programCpu.Total() * 1e6 / n);
        g_figures.lineCpu.floorCpu += floorCpu;
        g_figures.lineCpu.programCpu += programCpu;
    }
    state.counters["floor_us_per_byte"] = Median(g_figures.lineCpu.floor);
    state.counters["program_us_per_byte"] = Median(g_figures.lineCpu.program);
    state.counters["ratio"] = Median(g_figures.lineCpu.ratio);
}
BENCHMARK(BM_CpuPerByteAtLineRate)->Arg(500)->Iterations(kRounds)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The receiver's own time: the bytes handed to the dialog's byte handler in
// process, until the download-complete box, the list drawn. False when the
// rows or the box are missing.
bool ReceiverOwnTime(const testsupport::Bytes &reply, int records, double &seconds)
{
    CCountingDlg &dlg = *g_dialog;
    dlg.m_list.DeleteAllItems();
    win32::ClearShownMessageBoxes();
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    for (BYTE b : reply)
        dlg.SendMessage(WM_SERIAL_BYTE, b, 7);
    QApplication::processEvents();
    seconds = SecondsSince(start);
    return dlg.m_list.GetItemCount() == records && !win32::ShownMessageBoxes().empty();
}

// The download button's request, the meter's records and acknowledgement,
// each record a row of the list, until the download-complete box; against
// the floor's time for the meter's reply in one burst plus the receiver's
// own time for it.
void BM_Download(benchmark::State &state)
{
    const int records = static_cast<int>(state.range(0));
    testsupport::MeterModel model;
    model.records = testsupport::MeterModel::SampleRecords(records);
    const testsupport::Bytes reply = model.Answer(testsupport::EncodeRequest(CMD_DOWNLOAD));
    Link link(&model);
    FloorLink floor;
    if (!BothOpen(state, link, floor))
        return;
    CCountingDlg &dlg = *g_dialog;
    const testsupport::Bytes download = testsupport::EncodeRequest(CMD_DOWNLOAD);
    std::vector<double> receiver;
    for (auto _ : state) {
        const auto [burstSeconds, burstCpu] = Deliver(floor, reply, false);
        double receiverSeconds = 0;
        if (!ReceiverOwnTime(reply, records, receiverSeconds)) {
            state.SkipWithError("the receiver missed rows or the download-complete box");
            return;
        }

        dlg.m_list.DeleteAllItems();
        win32::ClearShownMessageBoxes();
        const Cpu before = link.LinkCpu();
        const auto start = std::chrono::steady_clock::now();
        dlg.m_port.QueueWrite(download.data(), static_cast<int>(download.size()));
        if (!RunUntil([] { return !win32::ShownMessageBoxes().empty(); }, 60000)) {
            state.SkipWithError("no download-complete box");
            return;
        }
        const double downloadSeconds = SecondsSince(start);
        if (dlg.m_list.GetItemCount() != records) {
            state.SkipWithError("rows missing");
            return;
        }
        g_figures.download.Add(burstSeconds + receiverSeconds, downloadSeconds);
        g_figures.download.floorCpu += burstCpu;
        g_figures.download.programCpu += link.LinkCpu() - before;
        receiver.push_back(receiverSeconds);
    }
    g_figures.receiverSeconds = Median(receiver);
    state.counters["floor_and_receiver_s"] = Median(g_figures.download.floor);
    state.counters["download_s"] = Median(g_figures.download.program);
    state.counters["ratio"] = Median(g_figures.download.ratio);
}
BENCHMARK(BM_Download)->Arg(1000)->Iterations(kRounds)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintGoals()
{
    const Figures &f = g_figures;
    const double us = 1e6;
    auto verdict = [](bool measured, bool met) { return !measured ? "NOT MEASURED" : met ? "met" : "NOT MET"; };
    // The CPU behind a figure, per byte and thread, over all rounds.
    auto cpuSplit = [&](const Paired &paired, size_t bytesPerRound) {
        const double n = static_cast<double>(paired.ratio.size() * bytesPerRound);
        std::printf("    CPU per byte, mean of the rounds: program %.1f us (worker %.1f, dialog's thread %.1f), floor "
                    "%.1f us (worker %.1f, "
                    "event loop's thread %.1f)\n",
                    paired.programCpu.Total() * us / n, paired.programCpu.worker * us / n,
                    paired.programCpu.ui * us / n, paired.floorCpu.Total() * us / n, paired.floorCpu.worker * us / n,
                    paired.floorCpu.ui * us / n);
    };
    auto row = [&](const char *what, const Paired &paired, const char *goal, bool met) {
        std::printf("%-46s %-10.3g %-10.3g %-8.2f %-8s %s\n", what, Median(paired.floor), Median(paired.program),
                    Median(paired.ratio), goal, verdict(paired.Measured(), met));
    };

    std::printf("\nserial link into the dialog, medians of %d rounds\n", kRounds);
    std::printf("%-46s %-10s %-10s %-8s %-8s\n", "", "floor", "program", "ratio", "goal");

    const double delivery = Median(f.delivery.ratio);
    row("delivery, times the 960 B/s line", f.delivery, ">= 0.9", delivery >= 0.9);
    if (f.delivery.Measured() && delivery < 0.9)
        cpuSplit(f.delivery, 4096);

    const double cpu = Median(f.lineCpu.ratio);
    row("CPU us per byte at the line rate", f.lineCpu, "<= 1.1", cpu <= 1.1);
    if (f.lineCpu.Measured() && cpu > 1.1)
        cpuSplit(f.lineCpu, 500);

    const double download = Median(f.download.ratio);
    row("1,000-record download s (floor: burst+receiver)", f.download, "<= 1.3", download <= 1.3);
    if (f.download.Measured() && download > 1.3) {
        const double rounds = static_cast<double>(f.download.ratio.size());
        std::printf("    the receiver's own time %.3f s of the floor's figure; CPU of a download %.3f s (worker %.3f, "
                    "dialog's thread %.3f), of the floor's burst %.3f s\n",
                    f.receiverSeconds, f.download.programCpu.Total() / rounds, f.download.programCpu.worker / rounds,
                    f.download.programCpu.ui / rounds, f.download.floorCpu.Total() / rounds);
    }

    const bool haveIdle = f.idleNoPortMsPerSecond >= 0 && f.idleOpenPortMsPerSecond >= 0;
    const double idle = f.idleOpenPortMsPerSecond - f.idleNoPortMsPerSecond;
    std::printf("%-46s %-10.3f %-10.3f %-+8.3f %-8s %s\n", "idle CPU ms a second (floor: the loop, no port)",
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
