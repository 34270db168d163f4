// The serial link at full speed over a pseudo-terminal: bytes per second
// from the fake meter through the worker and a synchronous message each to a
// window on this (the user-interface) thread; and the CPU an idle worker uses.
#include "devicemapfolder.h"
#include "fakemeter.h"

#include "serial/serialport.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <thread>

class CWnd {
public:
    HWND m_hWnd = nullptr;
};

namespace {

constexpr double kLineBytesPerSecond = 960.0; // 9600 baud, 10 bits a byte

class CountingWindow : public win32::WindowProcedure {
public:
    LRESULT WindowProc(UINT msg, WPARAM, LPARAM) override
    {
        if (msg == WM_SERIAL_BYTE)
            ++bytes;
        return 0;
    }
    size_t bytes = 0;
};

// A port opened on the fake meter, its worker running, owned by this thread.
struct Link {
    Link()
    {
        map.Link(1, meter.DevicePath());
        window.m_hWnd = win32::RegisterWindow(&owner);
        win32::SetWindowObjectReader([](const CWnd *w) { return w->m_hWnd; });
        port.OpenPort(&window, 1, 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512);
        port.StartWorker();
        while (!port.m_bWorkerRunning)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Past the worker's purge at start.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~Link()
    {
        port.RequestClose();
        while (port.m_bWorkerRunning)
            win32::WaitAndServeSentMessages(1);
        win32::UnregisterWindow(window.m_hWnd);
    }

    testsupport::DeviceMapFolder map;
    testsupport::FakeMeter meter;
    CountingWindow owner;
    CWnd window;
    CSerialPort port;
};

double processCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_BytesDeliveredPerSecond(benchmark::State &state)
{
    const size_t chunk = static_cast<size_t>(state.range(0));
    Link link;
    size_t target = 0;
    for (auto _ : state) {
        target += chunk;
        link.meter.Send(testsupport::Bytes(chunk, 0x5A));
        while (link.owner.bytes < target)
            win32::WaitAndServeSentMessages(10);
    }
    state.SetBytesProcessed(static_cast<int64_t>(target));
    state.counters["x_line_rate"] =
        benchmark::Counter(static_cast<double>(target) / kLineBytesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BytesDeliveredPerSecond)->Arg(19)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worker blocks in its wait with no time-out: an idle second costs
// (next to) no CPU time in the whole process.
void BM_IdleWorkerCpu(benchmark::State &state)
{
    Link link;
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        cpu += processCpuSeconds() - before;
    }
    state.counters["cpu_ms_per_idle_second"] = cpu * 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleWorkerCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
