#include "mfc/messagebox.h"

#include "mfc/framework.h"
#include "mfc/windowdata.h"
#include "win32/message.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QWindow>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace mfc {

namespace {

constexpr int kResponderPollMs = 5;
constexpr UINT kShowBoxMessage = WM_USER + 0x100;

QMessageBox::Icon iconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// A box with the buttons and icon of `request`; `answers` maps its buttons
// to the values MessageBoxA returns.
QMessageBox *makeBox(const win32::MessageBoxRequest &request, QWidget *parent,
                     std::map<QAbstractButton *, int> &answers)
{
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setWindowTitle(QString::fromUtf8(request.caption.c_str()));
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromUtf8(request.text.c_str()));
    box->setIcon(iconOf(request.type));
    auto add = [&](QMessageBox::StandardButton button, int answer) { answers[box->addButton(button)] = answer; };
    switch (request.type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        add(QMessageBox::Ok, IDOK);
        add(QMessageBox::Cancel, IDCANCEL);
        box->setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNO:
        add(QMessageBox::Yes, IDYES);
        add(QMessageBox::No, IDNO);
        break;
    default:
        add(QMessageBox::Ok, IDOK);
        box->setEscapeButton(QMessageBox::Ok);
        break;
    }
    return box;
}

// Boxes of this thread running their own modal loop now.
int g_ownBoxLoops = 0;

// A box of this thread: it runs its own modal loop here. An owned box
// disables its owner while it is open, as the system's box does, so that
// nothing (not even an assistive-technology action) reaches the owner's
// controls until the box is closed.
int showBox(const win32::MessageBoxRequest &request)
{
    WindowData *owner = WindowData::FromHandle(request.owner);
    QWidget *parent = owner && owner->widget() ? owner->widget()->window() : nullptr;
    const QPointer<QWidget> ownerWindow = parent;
    // A box without owner still stacks with the dialog in front, so that the
    // dialog's modality does not block it; being modeless it blocks nothing.
    WindowData *front = WindowData::FromHandle(ActiveModalWindow());
    QWidget *host = parent ? parent : (front ? front->widget() : nullptr);
    std::map<QAbstractButton *, int> answers;
    QPointer<QMessageBox> box = makeBox(request, host, answers);
    // An owned box disables its owner; a box without one leaves every
    // window usable.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
    const bool disableOwner = parent && parent->isEnabled();
    const QPointer<QWidget> focus = parent ? parent->focusWidget() : nullptr;
    if (disableOwner)
        parent->setEnabled(false);
    // A window stays enabled under a disabled owner only when told so (the
    // owner may already be disabled by a box opened before this one).
    if (parent)
        box->setEnabled(true);

    int result = 0;
    QEventLoop loop;
    QObject::connect(box.data(), &QMessageBox::buttonClicked, &loop, [&](QAbstractButton *button) {
        auto it = answers.find(button);
        result = it == answers.end() ? IDCANCEL : it->second;
        loop.quit();
    });
    QObject::connect(box.data(), &QDialog::finished, &loop, [&] { loop.quit(); });
    QObject::connect(box.data(), &QObject::destroyed, &loop, [&] { loop.quit(); });
    QTimer responder;
    QObject::connect(&responder, &QTimer::timeout, &loop, [&] {
        if (auto answer = win32::AskMessageBoxResponder(request)) {
            result = *answer;
            loop.quit();
        }
    });
    responder.start(kResponderPollMs);
    box->show();
    ++g_ownBoxLoops;
    loop.exec();
    --g_ownBoxLoops;
    responder.stop();
    delete box.data();
    // As the system does for an owned box: the owner, enabled again, is the
    // active window once more and the keyboard goes back where it was.
    if (ownerWindow) {
        if (disableOwner)
            ownerWindow->setEnabled(true);
        ownerWindow->activateWindow();
        if (focus)
            focus->setFocus();
    }
    return result != 0 ? result : IDCANCEL;
}

// The answer to a box of another thread, which that thread waits for.
class Answer {
public:
    void give(int button)
    {
        std::lock_guard lock(m_mutex);
        if (m_given)
            return;
        m_button = button;
        m_given = true;
        m_changed.notify_all();
    }
    int wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_given; });
        return m_button;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_button = 0;
    bool m_given = false;
};

struct ForeignBox {
    win32::MessageBoxRequest request;
    std::shared_ptr<Answer> answer;
};

// The boxes of other threads that are open now (user-interface thread only).
std::vector<QPointer<QMessageBox>> g_foreignBoxes;

// A box of another thread (the serial link's error box). On the original
// platform it runs on that thread, which waits for it while the dialog's
// thread goes on. Here its widget lives on this thread without a loop of
// its own: any loop of this thread serves it, the raising thread waits for
// its answer, and this thread may itself wait for the raising thread (the
// link's close) while the box is open: its wait keeps the box answerable.
void openForeignBox(const ForeignBox &foreign)
{
    WindowData *owner = WindowData::FromHandle(foreign.request.owner);
    QWidget *parent = owner && owner->widget() ? owner->widget()->window() : nullptr;
    // No toolkit parent: the box outlives a dialog that ends while it is
    // open. It stacks with the owner, else with the dialog in front (so that
    // the dialog's modality does not block it), and blocks nothing.
    WindowData *front = WindowData::FromHandle(ActiveModalWindow());
    QWidget *stackWith = parent ? parent : (front ? front->widget() : nullptr);
    auto answers = std::make_shared<std::map<QAbstractButton *, int>>();
    QMessageBox *box = makeBox(foreign.request, nullptr, *answers);
    box->setWindowModality(Qt::NonModal);
    if (stackWith && stackWith->windowHandle()) {
        box->winId();
        box->windowHandle()->setTransientParent(stackWith->windowHandle());
    }
    const std::shared_ptr<Answer> answer = foreign.answer;
    const QPointer<QMessageBox> guarded = box;
    const QPointer<QTimer> responder = new QTimer(box);
    auto close = [answer, guarded, responder](int button) {
        answer->give(button);
        if (responder)
            responder->stop();
        if (guarded) {
            guarded->hide();
            guarded->deleteLater();
        }
    };
    // Every way of closing the box (a button, Escape, the close box) ends
    // with the button it counts as clicked.
    QObject::connect(box, &QDialog::finished, box, [answers, close, guarded] {
        auto it = answers->find(guarded ? guarded->clickedButton() : nullptr);
        close(it == answers->end() ? IDCANCEL : it->second);
    });
    QObject::connect(box, &QObject::destroyed, [answer] { answer->give(IDCANCEL); });
    const win32::MessageBoxRequest request = foreign.request;
    QObject::connect(responder, &QTimer::timeout, box, [request, close] {
        if (auto button = win32::AskMessageBoxResponder(request))
            close(*button);
    });
    responder->start(kResponderPollMs);
    std::erase_if(g_foreignBoxes, [](const QPointer<QMessageBox> &b) { return b.isNull() || b->isHidden(); });
    g_foreignBoxes.push_back(box);
    box->show();
}

// The objects of the other threads' open boxes, their windows included.
bool partOfForeignBox(QObject *object)
{
    for (const QPointer<QMessageBox> &box : g_foreignBoxes) {
        if (!box)
            continue;
        if (object == box->windowHandle())
            return true;
        for (QObject *o = object; o; o = o->parent())
            if (o == box.data())
                return true;
    }
    return false;
}

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// While this thread waits for another one, only that thread's boxes take
// input and run their timers; every other window of this thread stays as
// still as a window whose thread is busy: input to it is dropped, and its
// timer ticks come again after the wait. Nothing of the program runs.
class ForeignBoxesOnly : public QObject {
protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        // A box of this thread opened meanwhile (by a send served during
        // the wait) runs its own loop, which serves everything.
        if (g_ownBoxLoops > m_ownBoxLoops)
            return false;
        const QEvent::Type type = event->type();
        if (type != QEvent::Timer && !isInput(type))
            return false;
        return !partOfForeignBox(receiver);
    }

private:
    const int m_ownBoxLoops = g_ownBoxLoops;
};

void keepForeignBoxesAnswerable()
{
    std::erase_if(g_foreignBoxes, [](const QPointer<QMessageBox> &b) { return b.isNull() || b->isHidden(); });
    if (g_foreignBoxes.empty())
        return;
    ForeignBoxesOnly filter;
    qApp->installEventFilter(&filter);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(&filter);
}

// A window of the user-interface thread that opens the boxes of other
// threads: the raising thread sends to it, then waits for the answer.
class BoxHost final : public win32::WindowProcedure {
public:
    BoxHost() : m_hwnd(win32::RegisterWindow(this)) {}
    virtual ~BoxHost() { win32::UnregisterWindow(m_hwnd); }
    HWND hwnd() const { return m_hwnd; }

    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message != kShowBoxMessage)
            return 0;
        openForeignBox(*reinterpret_cast<const ForeignBox *>(lParam));
        return 1;
    }

private:
    HWND m_hwnd;
};

BoxHost *g_host = nullptr;
std::atomic<HWND> g_hostHwnd{nullptr};
QThread *g_guiThread = nullptr;

int present(const win32::MessageBoxRequest &request)
{
    if (QThread::currentThread() == g_guiThread)
        return showBox(request);
    ForeignBox foreign{request, std::make_shared<Answer>()};
    if (SendMessageA(g_hostHwnd.load(), kShowBoxMessage, 0, reinterpret_cast<LPARAM>(&foreign)) == 0)
        return IDOK; // the toolkit is gone: nobody can answer
    return foreign.answer->wait();
}

} // namespace

void InstallMessageBoxPresenter()
{
    if (!g_host) {
        g_host = new BoxHost;
        g_hostHwnd = g_host->hwnd();
    }
    g_guiThread = QThread::currentThread();
    win32::SetMessageBoxPresenter(present);
    win32::SetThreadWaitHook(keepForeignBoxesAnswerable);
}

void RemoveMessageBoxPresenter()
{
    win32::SetThreadWaitHook(nullptr);
    win32::SetMessageBoxPresenter(nullptr);
    g_hostHwnd = nullptr;
    delete g_host;
    g_host = nullptr;
}

} // namespace mfc
