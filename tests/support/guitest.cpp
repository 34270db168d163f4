/*
 * Runs tests against the framework's dialogs inside one QApplication. Main sets up the offscreen
 * platform, the test framework, the toolkit and the framework in that order, and shuts the
 * framework down after all tests. Dialog scripts are posted as zero-delay timer callbacks, so they
 * run once a modal loop is spinning. Helpers then find the dialog and its controls through the
 * framework's window data, poll for conditions while processing events, route message boxes to a
 * responder and close dialogs with Cancel.
 */
#include "guitest.h"

#include "mfc/dialogwindow.h"
#include "mfc/framework.h"
#include "mfc/winapp.h"
#include "mfc/windowdata.h"
#include "mfc/wnd.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <filesystem>

namespace guitest {

int Main(int argc, char **argv, const char *appName)
{
    // The offscreen platform is set only when none is chosen, so a run can still ask for a visible
    // one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // This call comes before the QApplication is constructed.
    mfc::PrepareToolkit();
    QApplication application(argc, argv);
    mfc::InitFramework();
    // The tests read the boxes the programs show.
    win32::RecordShownMessageBoxes(true);
    const std::string path = std::string(PM_BUILD_DIR) + "/" + appName;
    AfxWinInit(path.c_str());
    const int result = RUN_ALL_TESTS();
    mfc::ShutdownFramework();
    return result;
}

void InLoop(std::function<void()> script)
{
    // A zero-delay single shot fires on the next event-loop pass, which is the dialog's modal loop
    // once run has started.
    QTimer::singleShot(0, qApp, [script = std::move(script)] { script(); });
}

long long RunModal(const std::function<long long()> &run, std::function<void(QWidget *)> script)
{
    // Started once the script has returned: it must not cut short the
    // script's own waits, which have limits of their own.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "dialog still open after the script";
        CloseAllDialogs();
    });
    // QPointer guards the call in case it runs after RunModal has returned and the watchdog is
    // gone.
    InLoop([script = std::move(script), watching = QPointer<QTimer>(&watchdog)] {
        QWidget *window = ActiveDialog();
        if (!window) {
            ADD_FAILURE() << "no dialog running";
            return;
        }
        script(window);
        // HasFailure counts any failure of the current test so far, not only the script's own.
        if (::testing::Test::HasFailure())
            CloseAllDialogs();
        if (watching)
            watching->start(60000);
    });
    // run blocks in the modal loop. When it returns, the watchdog is destroyed, which stops it.
    return run();
}

bool WaitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Events are processed for up to 5 ms, then the thread sleeps 1 ms, and the condition is
        // checked again between rounds.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qSleep(1);
    }
    return true;
}

void PressKey(QWidget *widget, Qt::Key key)
{
    static std::optional<QKeyEvent> event;
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        event.emplace(type, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &*event);
    }
    event.reset();
}

QWidget *ActiveDialog()
{
    QWidget *modal = QApplication::activeModalWidget();
    // Only framework dialog windows count; any other modal widget gives null.
    return dynamic_cast<mfc::DialogWindow *>(modal) ? modal : nullptr;
}

QWidget *Control(QWidget *dialog, int id)
{
    mfc::WindowData *data = mfc::WindowData::FromWidget(dialog);
    mfc::WindowData *child = data ? data->childById(id) : nullptr;
    return child ? child->widget() : nullptr;
}

std::vector<QWidget *> Controls(QWidget *dialog)
{
    std::vector<QWidget *> controls;
    if (mfc::WindowData *data = mfc::WindowData::FromWidget(dialog)) {
        for (const auto &child : data->children())
            controls.push_back(child->widget());
    }
    return controls;
}

std::vector<std::string> MenuTexts(QWidget *menu)
{
    std::vector<std::string> texts;
    if (auto *popup = qobject_cast<QMenu *>(menu)) {
        for (QAction *action : popup->actions())
            texts.push_back(action->isSeparator() ? std::string() : Utf8(action->text()));
    }
    return texts;
}

void AnswerBoxes(int answer)
{
    win32::SetMessageBoxResponder([answer](const win32::MessageBoxRequest &) { return std::optional<int>(answer); });
}

void AnswerBoxes(std::function<std::optional<int>(const win32::MessageBoxRequest &)> responder)
{
    win32::SetMessageBoxResponder(std::move(responder));
}

void StopAnsweringBoxes() { win32::SetMessageBoxResponder(nullptr); }

void CloseAllDialogs()
{
    // At most 10 rounds, so a dialog that ignores Cancel cannot loop forever. Nested dialogs close
    // innermost first.
    for (int guard = 0; guard < 10; ++guard) {
        QWidget *dialog = ActiveDialog();
        if (!dialog)
            return;
        if (mfc::WindowData *data = mfc::WindowData::FromWidget(dialog))
            SendMessageA(data->hwnd(), WM_COMMAND, IDCANCEL, 0);
        QApplication::processEvents();
    }
}

std::string SaveScreenshot(QWidget *widget, const std::string &name)
{
    const std::string path = std::string(PM_BUILD_DIR) + "/" + name + ".png";
    widget->grab().save(QString::fromStdString(path));
    return path;
}

std::string Utf8(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

} // namespace guitest
