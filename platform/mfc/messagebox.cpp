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
#include <QTimer>

#include <atomic>
#include <map>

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

int showBox(const win32::MessageBoxRequest &request)
{
    WindowData *owner = WindowData::FromHandle(request.owner);
    QWidget *parent = owner && owner->widget() ? owner->widget()->window() : nullptr;
    const QPointer<QWidget> ownerWindow = parent;
    // A box without owner still stacks with the dialog in front, so that the
    // dialog's modality does not block it; being modeless it blocks nothing.
    WindowData *front = WindowData::FromHandle(ActiveModalWindow());
    QWidget *host = parent ? parent : (front ? front->widget() : nullptr);
    QPointer<QMessageBox> box = new QMessageBox(host);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setWindowTitle(QString::fromUtf8(request.caption.c_str()));
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromUtf8(request.text.c_str()));
    box->setIcon(iconOf(request.type));
    // An owned box disables its owner; a box without one leaves every
    // window usable.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);

    std::map<QAbstractButton *, int> answers;
    auto add = [&](QMessageBox::StandardButton button, int answer) {
        answers[box->addButton(button)] = answer;
    };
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
    loop.exec();
    responder.stop();
    delete box.data();
    // As the system does for an owned box: the owner, enabled again, is the
    // active window once more (the keyboard goes back where it was).
    if (ownerWindow)
        ownerWindow->activateWindow();
    return result != 0 ? result : IDCANCEL;
}

// A window of the user-interface thread that shows the boxes of other
// threads: the raising thread sends to it and waits, as it would wait for
// its own box; the send is served by whatever loop the thread runs.
class BoxHost final : public win32::WindowProcedure {
public:
    BoxHost() : m_hwnd(win32::RegisterWindow(this)) {}
    virtual ~BoxHost() { win32::UnregisterWindow(m_hwnd); }
    HWND hwnd() const { return m_hwnd; }

    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message != kShowBoxMessage)
            return 0;
        return showBox(*reinterpret_cast<const win32::MessageBoxRequest *>(lParam));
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
    const LRESULT answer = SendMessageA(g_hostHwnd.load(), kShowBoxMessage, 0, reinterpret_cast<LPARAM>(&request));
    return answer != 0 ? static_cast<int>(answer) : IDOK;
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
}

void RemoveMessageBoxPresenter()
{
    win32::SetMessageBoxPresenter(nullptr);
    g_hostHwnd = nullptr;
    delete g_host;
    g_host = nullptr;
}

} // namespace mfc
