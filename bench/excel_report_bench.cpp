// A report of 65,535 records, from the click on the save-or-print button of
// the full edition to the .xlsx file written, against libxlsxwriter alone
// writing the same cells, formats and row heights. The ratio counters are
// measured against their goals: time at most 1.3, peak memory at most 1.5.
#include "console/drq.h"
#include "fulledition/drqdlg.h"
#include "excel/handover.h"
#include "excel/reportfolder.h"
#include "guitest.h"
#include "mfc/framework.h"
#include "excel/rowheight.h"
#include "resources/resource.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 65535;
constexpr double kTimeGoal = 1.3;
constexpr double kMemoryGoal = 1.5;

// What the user has in the dialog when clicking.
struct ReportInput {
    int recordCount = 0;
    // Sub-items 0 to 6 of each list row.
    std::vector<std::array<std::string, 7>> rows;
    // Edits 1005 to 1009: company, model, serial number, operator, notes.
    std::array<std::string, 5> user;
};

// Deletes each workbook as soon as it is handed over, so that the folder
// does not fill up over the iterations.
class DiscardingHandOver : public excel::HandOver {
public:
    bool IsAvailable() override { return true; }
    bool Open(const std::string &path, LateFailure) override
    {
        std::filesystem::remove(path);
        return true;
    }
};

const ReportInput &Input()
{
    static const ReportInput input = [] {
        ReportInput in;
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

void UseBenchFolderAndHandOver()
{
    excel::SetReportFolderForTesting(Folder() + "/server");
    excel::SetHandOverForTesting(std::make_shared<DiscardingHandOver>());
}

// The program's main dialog, running modally while the benchmarks run.
CDRQDlg *g_dialog = nullptr;
QWidget *g_saveButton = nullptr;

// The record list as a download of Input() leaves it.
void FillTheList()
{
    const ReportInput &in = Input();
    const ColumnLayout *columns = ColumnsForLanguage(g_dialog->m_language);
    for (int c = 0; columns && c < 7; ++c)
        g_dialog->m_list.InsertColumn(c, columns[c].title, columns[c].format, columns[c].width);
    for (size_t i = 0; i < in.rows.size(); ++i) {
        const int item = g_dialog->m_list.InsertItem(static_cast<int>(i), in.rows[i][0].c_str());
        for (int sub = 1; sub < 7; ++sub)
            g_dialog->m_list.SetItemText(item, sub, in.rows[i][static_cast<size_t>(sub)].c_str());
    }
    g_dialog->m_recordCount = in.recordCount;
    const int edits[] = {IDC_EDIT_COMPANY, IDC_EDIT_MODEL, IDC_EDIT_SERIAL, IDC_EDIT_OPERATOR, IDC_EDIT_NOTES};
    for (size_t e = 0; e < 5; ++e)
        g_dialog->GetDlgItem(edits[e])->SetWindowText(in.user[e].c_str());
}

void FromTheClick() { QTest::mouseClick(g_saveButton, Qt::LeftButton); }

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
    // The heights the title and the wrapped user information need.
    const struct {
        lxw_row_t row;
        const char *text;
        double width, size;
        bool bold;
    } tallest[] = {{0, "VXL Power Meter Test Report", 96.43, 16, true},
                   {1, in.user[0].c_str(), 13, 11, false},
                   {2, in.user[1].c_str(), 13, 11, false},
                   {3, in.user[2].c_str(), 13, 11, false}};
    for (const auto &t : tallest) {
        const double height = excel::LinesHeight(t.text, excel::WrappedLines(t.text, t.width, t.size, t.bold), t.size);
        if (height > LXW_DEF_ROW_HEIGHT)
            worksheet_set_row(sheet, t.row, height, nullptr);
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

struct Spent {
    double wall;
    double cpu; // of this thread, where all of both runs' work is done
};

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

Spent Measure(void (*work)())
{
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuSeconds();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), ThreadCpuSeconds() - cpu};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

// What the work adds to the resident memory at its peak, in kB: freed memory
// is given back first and the peak reset to the present, so that neither
// earlier work nor the list already filled counts.
long PeakGrowthKb(void (*work)())
{
    malloc_trim(0);
    if (std::FILE *clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
    const long before = StatusKb("VmRSS:");
    work();
    return StatusKb("VmHWM:") - before;
}

void BM_ReportFromTheClick(benchmark::State &state)
{
    for (auto _ : state)
        FromTheClick();
}
BENCHMARK(BM_ReportFromTheClick)->Unit(benchmark::kMillisecond);

void BM_LibxlsxwriterAlone(benchmark::State &state)
{
    for (auto _ : state)
        LibraryAlone();
}
BENCHMARK(BM_LibxlsxwriterAlone)->Unit(benchmark::kMillisecond);

void BM_ClickOverLibraryRatio(benchmark::State &state)
{
    // Each pair runs back to back; the median of the pairs' ratios keeps a
    // burst of other work on a shared machine from deciding the figure. The
    // goal is for the processor time; the wall-clock ratio is shown beside.
    std::vector<double> cpuRatios, wallRatios;
    for (auto _ : state) {
        const Spent direct = Measure(LibraryAlone);
        const Spent click = Measure(FromTheClick);
        cpuRatios.push_back(click.cpu / direct.cpu);
        wallRatios.push_back(click.wall / direct.wall);
    }
    state.counters["time_ratio"] = Median(cpuRatios);
    state.counters["wall_time_ratio"] = Median(wallRatios);
    // The library first: what the click leaves in the allocator's free lists
    // would otherwise lower the library's figure.
    const long directPeak = PeakGrowthKb(LibraryAlone);
    const long clickPeak = PeakGrowthKb(FromTheClick);
    state.counters["memory_ratio"] = static_cast<double>(clickPeak) / static_cast<double>(directPeak);
    state.counters["time_goal"] = kTimeGoal;
    state.counters["memory_goal"] = kMemoryGoal;
    state.counters["click_peak_MB"] = clickPeak / 1024.0;
    state.counters["library_peak_MB"] = directPeak / 1024.0;
}
BENCHMARK(BM_ClickOverLibraryRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// Starts the full edition as its own main does, with a program folder of its
// own, and runs the benchmarks inside the main dialog's loop.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    mfc::PrepareToolkit();
    QApplication application(argc, argv);
    mfc::InitFramework();
    AfxWinInit((Folder() + "/VXL").c_str());
    // Before the program starts, which would otherwise ask the desktop for
    // its spreadsheet program.
    UseBenchFolderAndHandOver();
    Input();
    QTimer::singleShot(0, [] {
        g_dialog = static_cast<CDRQDlg *>(AfxGetMainWnd());
        g_saveButton = guitest::Control(guitest::ActiveDialog(), IDC_BTN_SAVE);
        FillTheList();
        benchmark::RunSpecifiedBenchmarks();
        g_dialog->EndDialog(IDOK);
    });
    g_app.InitInstance();
    benchmark::Shutdown();
    mfc::ShutdownFramework();
    std::filesystem::remove_all(Folder());
    return 0;
}
