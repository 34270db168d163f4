// Start-up: from process start to the main dialog shown (offscreen), for the
// full edition against a bare Qt dialog with the same widgets; the ratio of
// the two is reported from one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char **environ;

namespace {

double runSeconds(const std::string &program)
{
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StartupToDialogShown(benchmark::State &state)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    double program = 0;
    double bare = 0;
    for (auto _ : state) {
        const double a = runSeconds(PM_VXL_PROBE);
        const double b = runSeconds(PM_BARE_PROBE);
        if (a < 0 || b < 0) {
            state.SkipWithError("a probe did not start or end cleanly");
            return;
        }
        program += a;
        bare += b;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["vxl_ms"] = program / n * 1000;
    state.counters["bare_qt_ms"] = bare / n * 1000;
    state.counters["ratio"] = program / bare; // goal: at most 1.5
}
BENCHMARK(BM_StartupToDialogShown)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
