#include "mfc/framework.h"

#include "mfc/dialogwindow.h"
#include "mfc/icon.h"
#include "mfc/messagebox.h"
#include "mfc/windowdata.h"
#include "win32/message.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <vector>

namespace mfc {

namespace {
std::vector<HWND> &modalWindows()
{
    static std::vector<HWND> windows;
    return windows;
}

// One wake-up serves every send queued by then (the serial worker has one
// at a time); the loop then runs its timers, posted events and input before
// the next.
void serveSends() { win32::ServeSentMessagesOnWake(); }

// Called on the sending thread: the user-interface thread's loop serves.
void wakeUserInterfaceThread() { QMetaObject::invokeMethod(qApp, serveSends, Qt::QueuedConnection); }

// A window repaints at most once a frame. While a stream of sends is served
// (the serial worker's bytes, one loop round each) every round would
// otherwise repaint what the last byte changed: a download would paint the
// record list once per record. A repaint asked for sooner waits for the rest
// of the frame; everything that changed meanwhile is painted together.
class PaintPacer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest || !receiver->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(receiver);
        if (!m_lastPaint.contains(window)) {
            connect(window, &QObject::destroyed, this, [this, window] {
                m_held.remove(window);
                m_lastPaint.remove(window);
            });
        }
        const auto now = std::chrono::steady_clock::now();
        auto &last = m_lastPaint[window];
        if (now - last >= kFrame) {
            last = now;
            return false;
        }
        // The toolkit asks again only after this request has been served:
        // serve it at the end of the frame.
        if (!m_held.contains(window)) {
            m_held.insert(window);
            const int wait =
                static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(kFrame - (now - last)).count());
            QTimer::singleShot(wait, window, [this, window] {
                m_held.remove(window);
                QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
            });
        }
        return true;
    }

private:
    static constexpr auto kFrame = std::chrono::milliseconds(16);
    QHash<QObject *, std::chrono::steady_clock::time_point> m_lastPaint;
    QSet<QObject *> m_held;
};

void installPaintPacer()
{
    static QPointer<PaintPacer> pacer;
    if (!pacer) {
        pacer = new PaintPacer(qApp);
        qApp->installEventFilter(pacer);
    }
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
    // A wake-up is asked for only when none is outstanding.
    win32::SetThreadWakeHook(wakeUserInterfaceThread);
    installPaintPacer();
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
