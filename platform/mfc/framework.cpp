#include "mfc/framework.h"

#include "mfc/dialogwindow.h"
#include "mfc/icon.h"
#include "mfc/messagebox.h"
#include "mfc/windowdata.h"
#include "win32/message.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <algorithm>
#include <clocale>
#include <vector>

namespace mfc {

namespace {
std::vector<HWND> &modalWindows()
{
    static std::vector<HWND> windows;
    return windows;
}
} // namespace

void PrepareToolkit()
{
    // The program declares itself DPI-aware: let the toolkit scale by the
    // screen's exact factor rather than a rounded one.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

void UseProgramNumberFormat()
{
    // The toolkit takes the C library's locale from the environment; the
    // program's numbers (atof of the calibration value, "%.2f" of a power)
    // are the C locale's, as they are for an ANSI Windows program.
    std::setlocale(LC_NUMERIC, "C");
}

void InitFramework()
{
    UseProgramNumberFormat();

    // The classic look: the program asks for no themed common controls.
    QApplication::setStyle(QStringLiteral("Windows"));

    // A send from another thread is served by whatever event loop runs on
    // this thread at the time: the modal dialog's, a message box's, a menu's.
    win32::SetThreadWakeHook([] {
        QMetaObject::invokeMethod(qApp, [] { win32::ServeSentMessages(); }, Qt::QueuedConnection);
    });
    // Code below the framework that holds a window object (the serial link's
    // worker) reads its handle through this, from its own thread.
    win32::SetWindowObjectReader(&HandleOfObject);
    InstallMessageBoxPresenter();
    InstallDialogKeyboard();
}

void ShutdownFramework()
{
    win32::SetThreadWakeHook(nullptr);
    win32::SetWindowObjectReader(nullptr);
    RemoveMessageBoxPresenter();
    ReleaseIconPictures();
}

HWND ActiveModalWindow() { return modalWindows().empty() ? nullptr : modalWindows().back(); }

void PushModalWindow(HWND hWnd) { modalWindows().push_back(hWnd); }

void PopModalWindow(HWND hWnd)
{
    auto &windows = modalWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), hWnd), windows.end());
}

} // namespace mfc
