// Filling the report-view list as a download of 10,000 records does: one
// InsertItem and six SetItemText per row, with the list on screen, then
// emptying it.
#include "mfc/afxcmn.h"
#include "mfc/windowdata.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>

#include <cstdio>

namespace {

void BM_FillTenThousandRows(benchmark::State &state)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT | WS_BORDER | WS_TABSTOP;
    QWidget *view = CListCtrl::CreateView(style, nullptr);
    view->resize(700, 220);
    view->show();
    mfc::WindowData window(view, mfc::WindowKind::ListView, 1010, style, nullptr);
    CListCtrl list;
    window.attach(&list);
    for (int column = 0; column < 7; ++column) {
        list.InsertColumn(column, "column", LVCFMT_LEFT);
        list.SetColumnWidth(column, 100);
    }
    const int rows = static_cast<int>(state.range(0));
    char number[16];
    for (auto _ : state) {
        for (int row = 0; row < rows; ++row) {
            std::snprintf(number, sizeof number, "%d", row + 1);
            list.InsertItem(row, number, 0);
            list.SetItemText(row, 2, "1310");
            list.SetItemText(row, 1, "2018-09-20  14:05  ");
            list.SetItemText(row, 6, "");
            list.SetItemText(row, 4, "-10.50dBm");
            list.SetItemText(row, 5, "-7.25dB");
            list.SetItemText(row, 3, "-3.25dBm");
        }
        QApplication::processEvents();
        list.DeleteAllItems();
        QApplication::processEvents();
    }
    window.detach();
    delete view;
}
BENCHMARK(BM_FillTenThousandRows)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
