// A report of 65,535 records written through the automation server, against
// libxlsxwriter alone writing the same cells and formats. The ratio counters
// are the goals: time at most 1.5, peak memory at most 2.
#include "excel/handover.h"
#include "excel/reportfolder.h"
#include "ole/com.h"
#include "reportsteps.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRecords = 65535;

// Deletes each workbook as soon as it is handed over, so that the folder
// does not fill up over the iterations.
class DiscardingHandOver : public excel::HandOver {
public:
    bool IsAvailable() override { return true; }
    bool Open(const std::string &path) override
    {
        std::filesystem::remove(path);
        return true;
    }
};

const ReportInput &Input()
{
    static const ReportInput input = [] {
        ReportInput in;
        in.language = 0;
        in.recordCount = kRecords;
        in.user = {"ACME Fibre Networks", "VXL-100", "SN 2026-0042", "Operator Name", "field test"};
        char date[32], reading[32], reference[32], result[32];
        for (int i = 0; i < kRecords; ++i) {
            std::snprintf(date, sizeof date, "2026-%02d-%02d %02d:%02d", 1 + i % 12, 1 + i % 28, i % 24, i % 60);
            std::snprintf(reading, sizeof reading, "%.2fdBm", -10.0 - (i % 1000) / 100.0);
            std::snprintf(reference, sizeof reference, "%.2fdBm", -3.0 - (i % 300) / 100.0);
            std::snprintf(result, sizeof result, "%.2fdB", -7.0 - (i % 700) / 100.0);
            in.rows.push_back({std::to_string(i + 1), date, i % 2 ? "1550nm" : "1310nm", reference, reading, result,
                               i % 10 ? "" : "checked"});
        }
        return in;
    }();
    return input;
}

std::string Folder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "excel-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        return pattern;
    }();
    return folder;
}

void ThroughServer()
{
    excel::SetReportFolderForTesting(Folder() + "/server");
    excel::SetHandOverForTesting(std::make_shared<DiscardingHandOver>());
    CoInitialize(nullptr);
    if (!WriteReport(Input()))
        throw std::runtime_error("the server did not start");
}

// The same workbook as the server writes, made directly.
void LibraryAlone()
{
    const ReportInput &in = Input();
    std::string path = Folder() + "/direct.xlsx";
    lxw_workbook *book = workbook_new(path.c_str());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    auto format = [&](uint8_t h, bool wrap) {
        lxw_format *f = workbook_add_format(book);
        format_set_align(f, h);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (wrap)
            format_set_text_wrap(f);
        return f;
    };
    lxw_format *title = format(LXW_ALIGN_CENTER, true);
    format_set_font_size(title, 16);
    format_set_bold(title);
    lxw_format *label = format(LXW_ALIGN_RIGHT, true);
    lxw_format *value = format(LXW_ALIGN_LEFT, true);
    lxw_format *wrapOnly = workbook_add_format(book);
    format_set_text_wrap(wrapOnly);
    lxw_format *centred = format(LXW_ALIGN_CENTER, false);
    lxw_format *heading[3];
    for (int i = 0; i < 3; ++i) {
        heading[i] = format(LXW_ALIGN_CENTER, false);
        format_set_font_color(heading[i], LXW_COLOR_RED);
        format_set_bold(heading[i]);
        format_set_top(heading[i], LXW_BORDER_THIN);
        format_set_bottom(heading[i], LXW_BORDER_THIN);
        if (i == 0)
            format_set_left(heading[i], LXW_BORDER_THIN);
        if (i == 2)
            format_set_right(heading[i], LXW_BORDER_THIN);
    }
    const double widths[] = {13, 13, 13, 18, 13, 18};
    for (lxw_col_t c = 0; c < 6; ++c)
        worksheet_set_column(sheet, c, c, widths[c], nullptr);
    worksheet_merge_range(sheet, 0, 0, 0, 6, "VXL Power Meter Test Report", title);
    const char *labels[] = {"Company:", "Model:", "Serial No:"};
    for (lxw_row_t r = 1; r <= 3; ++r) {
        worksheet_merge_range(sheet, r, 0, r, 1, labels[r - 1], label);
        worksheet_write_string(sheet, r, 2, in.user[r - 1].c_str(), value);
        worksheet_write_blank(sheet, r, 5, wrapOnly);
        worksheet_write_blank(sheet, r, 6, wrapOnly);
    }
    worksheet_write_string(sheet, 1, 3, "Operator:", label);
    worksheet_write_string(sheet, 2, 3, "Notes:", label);
    worksheet_write_blank(sheet, 3, 3, wrapOnly);
    worksheet_write_string(sheet, 1, 4, in.user[3].c_str(), value);
    worksheet_write_string(sheet, 2, 4, in.user[4].c_str(), value);
    worksheet_write_blank(sheet, 3, 4, wrapOnly);
    const char *headings[] = {"Number", "Wave Length", "Power", "Relative Power", "Reference", "Date/Time", "Notes"};
    for (lxw_col_t c = 0; c < 7; ++c)
        worksheet_write_string(sheet, 5, c, headings[c], heading[c == 0 ? 0 : c == 6 ? 2 : 1]);
    const int subItem[7] = {0, 2, 4, 5, 3, 1, 6};
    for (int i = 0; i < in.recordCount; ++i) {
        lxw_row_t r = static_cast<lxw_row_t>(i + 6);
        lxw_format *f = r <= 1009 ? centred : nullptr;
        worksheet_write_number(sheet, r, 0, i + 1, f);
        for (lxw_col_t c = 1; c < 7; ++c) {
            const std::string &text = in.rows[static_cast<size_t>(i)][subItem[c]];
            worksheet_write_string(sheet, r, c, text.c_str(), c < 5 ? f : nullptr);
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        throw std::runtime_error("workbook_close failed");
    std::filesystem::remove(path);
}

double Seconds(void (*work)())
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long StatusKb(const char *field)
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    size_t length = std::strlen(field);
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0)
            kb = std::strtol(line + length, nullptr, 10);
    }
    if (status)
        std::fclose(status);
    return kb;
}

// What the work adds to the resident memory at its peak, in kB, measured in
// a child process: the parent's freed memory is given back first and the
// peak reset, so neither earlier runs nor the parent's own peak count.
long PeakGrowthKb(void (*work)())
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        malloc_trim(0);
        if (std::FILE *clear = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", clear);
            std::fclose(clear);
        }
        long before = StatusKb("VmRSS:");
        work();
        long growth = StatusKb("VmHWM:") - before;
        if (write(fds[1], &growth, sizeof growth) != sizeof growth)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    long growth = -1;
    if (read(fds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return growth;
}

void BM_ReportThroughServer(benchmark::State &state)
{
    Input();
    for (auto _ : state)
        ThroughServer();
}
BENCHMARK(BM_ReportThroughServer)->Unit(benchmark::kMillisecond);

void BM_LibxlsxwriterAlone(benchmark::State &state)
{
    Input();
    for (auto _ : state)
        LibraryAlone();
}
BENCHMARK(BM_LibxlsxwriterAlone)->Unit(benchmark::kMillisecond);

void BM_ServerOverLibraryRatio(benchmark::State &state)
{
    Input();
    double server = 0, direct = 0;
    for (auto _ : state) {
        direct += Seconds(LibraryAlone);
        server += Seconds(ThroughServer);
    }
    state.counters["time_ratio"] = server / direct;
    long serverPeak = PeakGrowthKb(ThroughServer);
    long directPeak = PeakGrowthKb(LibraryAlone);
    state.counters["memory_ratio"] = static_cast<double>(serverPeak) / static_cast<double>(directPeak);
    state.counters["server_peak_MB"] = serverPeak / 1024.0;
    state.counters["library_peak_MB"] = directPeak / 1024.0;
}
BENCHMARK(BM_ServerOverLibraryRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
