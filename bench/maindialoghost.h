// The host of benchmarks that time the full edition's main dialog: the
// toolkit on the offscreen platform, the framework, and the benchmarks run
// inside the dialog's modal loop, as the program runs its handlers. The
// live-reading timer is stopped so that no poll gets into the figures.
#pragma once

#include "fulledition/drqdlg.h"
#include "mfc/framework.h"
#include "mfc/winapp.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <functional>

template <class Dialog>
int RunBenchmarksInMainDialog(int argc, char **argv, Dialog *&current, const std::function<void()> &setUp = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    mfc::PrepareToolkit();
    QApplication application(argc, argv);
    mfc::InitFramework();
    AfxWinInit((QCoreApplication::applicationDirPath() + "/VXL").toUtf8().constData());
    if (setUp)
        setUp();
    {
        Dialog dlg;
        current = &dlg;
        QTimer::singleShot(0, [&] {
            dlg.KillTimer(LIVE_TIMER_ID);
            benchmark::RunSpecifiedBenchmarks();
            dlg.EndDialog(IDOK);
        });
        dlg.DoModal();
        current = nullptr;
    }
    benchmark::Shutdown();
    mfc::ShutdownFramework();
    return 0;
}
