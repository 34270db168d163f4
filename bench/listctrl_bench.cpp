// The record list against a bare Qt item view doing the same work: 10,000
// records inserted one by one as the receiver does (one InsertItem and six
// SetItemText per record) with the list on screen, then every cell read back
// as the report does. Goal: the record list takes at most 1.5 times as long.
// The "paints" counter shows how often the rows' area was painted per run:
// it must stay a handful, not grow with the rows.
#include "console/editlistctrl.h"
#include "mfc/listview.h"
#include "mfc/windowdata.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>
#include <memory>
#include <string>

namespace {

const char *const kTexts[7] = {nullptr, "2018-09-20  14:05  ", "1310", "-3.25dBm", "-10.50dBm", "-7.25dB", ""};
const int kWidths[7] = {50, 100, 100, 90, 95, 90, 80};

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void BM_RecordList(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    const DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT | WS_BORDER | WS_TABSTOP;
    QWidget dialog;
    dialog.resize(720, 260);
    QWidget *view = CListCtrl::CreateView(style, &dialog);
    view->setGeometry(10, 10, 700, 220);
    dialog.show();
    // The list as the dialog holds it: a window of the dialog, with an
    // object attached that draws its cells itself (custom draw included).
    mfc::WindowData parent(&dialog, mfc::WindowKind::Dialog, 0, 0, nullptr);
    mfc::WindowData *window =
        parent.addChild(std::make_unique<mfc::WindowData>(view, mfc::WindowKind::ListView, 1010, style, &parent));
    CEditListCtrl list;
    list.SubclassWindow(window->hwnd());
    for (int column = 0; column < 7; ++column)
        list.InsertColumn(column, "column", LVCFMT_LEFT);
    for (int column = 0; column < 7; ++column)
        list.SetColumnWidth(column, kWidths[column]);
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    PaintCounter counter;
    list.View()->viewport()->installEventFilter(&counter);
    QApplication::processEvents();

    char number[16];
    size_t characters = 0;
    for (auto _ : state) {
        counter.paints = 0;
        for (int row = 0; row < rows; ++row) {
            std::snprintf(number, sizeof number, "%d", row + 1);
            list.InsertItem(row, number, 0);
            for (int column = 1; column < 7; ++column)
                list.SetItemText(row, column, kTexts[column]);
        }
        QApplication::processEvents();
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < 7; ++column)
                characters += static_cast<size_t>(list.GetItemText(row, column).GetLength());
        state.counters["paints"] = counter.paints;
        list.DeleteAllItems();
        QApplication::processEvents();
    }
    benchmark::DoNotOptimize(characters);
    list.View()->viewport()->removeEventFilter(&counter);
    list.UnsubclassWindow();
}
BENCHMARK(BM_RecordList)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BareQtItemView(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    QWidget dialog;
    dialog.resize(720, 260);
    auto *view = new QTableView(&dialog);
    auto *model = new QStandardItemModel(0, 7, view);
    view->setModel(model);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int column = 0; column < 7; ++column)
        view->horizontalHeader()->resizeSection(column, kWidths[column]);
    view->setGeometry(10, 10, 700, 220);
    dialog.show();
    PaintCounter counter;
    view->viewport()->installEventFilter(&counter);
    QApplication::processEvents();

    size_t characters = 0;
    for (auto _ : state) {
        counter.paints = 0;
        for (int row = 0; row < rows; ++row) {
            model->insertRow(row, new QStandardItem(QString::number(row + 1)));
            for (int column = 1; column < 7; ++column)
                model->setItem(row, column, new QStandardItem(QString::fromUtf8(kTexts[column])));
        }
        QApplication::processEvents();
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < 7; ++column)
                characters += static_cast<size_t>(model->index(row, column).data().toString().toUtf8().size());
        state.counters["paints"] = counter.paints;
        model->removeRows(0, model->rowCount());
        QApplication::processEvents();
    }
    benchmark::DoNotOptimize(characters);
    view->viewport()->removeEventFilter(&counter);
}
BENCHMARK(BM_BareQtItemView)->Arg(10000)->Unit(benchmark::kMillisecond);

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
