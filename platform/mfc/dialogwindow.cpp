#include "mfc/dialogwindow.h"

#include "mfc/dc.h"
#include "mfc/menu.h"
#include "mfc/windowdata.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace mfc {

namespace {

void sendCommand(WindowData *dialog, int id)
{
    WindowData *control = dialog->childById(id);
    SendMessageA(dialog->hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 control ? reinterpret_cast<LPARAM>(control->hwnd()) : 0);
}

// The control (a direct child window of the dialog) that holds `widget`.
WindowData *controlOf(QWidget *widget, QWidget *dialog)
{
    for (QWidget *w = widget; w && w != dialog; w = w->parentWidget()) {
        if (WindowData *data = WindowData::FromWidget(w))
            return data;
    }
    return nullptr;
}

bool isPushButton(const WindowData *data) { return data->kind() == WindowKind::Button; }

// The dialog manager's part of the message loop: Enter presses the focused
// push button or the default one, Escape cancels, Alt+Space opens the
// system menu, Alt+F4 closes.
class DialogKeyboard : public QObject {
protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *receiver = qobject_cast<QWidget *>(object);
        if (!receiver || QApplication::activePopupWidget())
            return false;
        auto *dialog = dynamic_cast<DialogWindow *>(receiver->window());
        WindowData *dialogData = dialog ? WindowData::FromWidget(dialog) : nullptr;
        if (!dialogData)
            return false;
        // A key goes to the focus widget first and, while nobody takes it,
        // on to its parents, through this filter each time: the key belongs
        // to the control it was typed into, wherever it has got to. (The
        // toolkit builds its key events in one place, so an event cannot be
        // told from a later one by its address.)
        QWidget *widget = receiver;
        if (QWidget *focus = dialog->focusWidget(); focus && receiver->isAncestorOf(focus))
            widget = focus;

        auto *key = static_cast<QKeyEvent *>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        switch (key->key()) {
        case Qt::Key_Space:
            if (!alt)
                break;
            dialog->showSystemMenu(dialog->mapToGlobal(QPoint(0, 0)));
            return true;
        case Qt::Key_F4:
            if (!alt)
                break;
            SendMessageA(dialogData->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
            return true;
        case Qt::Key_Escape:
            if (widget->property(kWantsAllKeys).toBool())
                break;
            sendCommand(dialogData, IDCANCEL);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            if (widget->property(kWantsAllKeys).toBool())
                break;
            WindowData *control = controlOf(widget, dialog);
            if (control && isPushButton(control)) {
                if (auto *button = qobject_cast<QPushButton *>(control->widget()))
                    button->click();
                return true;
            }
            if (control && control->kind() == WindowKind::Edit && (control->style() & ES_MULTILINE) &&
                (control->style() & ES_WANTRETURN))
                return false;
            pressDefaultButton(dialogData);
            return true;
        }
        default:
            break;
        }
        return false;
    }

private:
    static void pressDefaultButton(WindowData *dialog)
    {
        int defaultId = IDOK;
        for (const auto &child : dialog->children()) {
            if (child->kind() == WindowKind::Button && (child->style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                defaultId = child->id();
                break;
            }
        }
        WindowData *button = dialog->childById(defaultId);
        if (button && button->widget() && !button->widget()->isEnabled())
            return;
        sendCommand(dialog, defaultId);
    }
};

} // namespace

DialogWindow::DialogWindow(QWidget *owner) : QDialog(owner) {}

void DialogWindow::showSystemMenu(const QPoint &globalPos)
{
    WindowData *data = WindowData::FromWidget(this);
    if (!data || !(data->style() & WS_SYSMENU))
        return;
    CMenu *menu = data->systemMenu();
    const bool minimized = isMinimized();
    menu->EnableMenuItem(SC_RESTORE, minimized ? MF_ENABLED : MF_GRAYED);
    menu->EnableMenuItem(SC_SIZE, (data->style() & WS_THICKFRAME) && !minimized ? MF_ENABLED : MF_GRAYED);
    menu->EnableMenuItem(SC_MINIMIZE, (data->style() & WS_MINIMIZEBOX) && !minimized ? MF_ENABLED : MF_GRAYED);
    const HWND hwnd = data->hwnd();
    const UINT command = menu->Track(this, globalPos);
    if (command != 0)
        SendMessageA(hwnd, WM_SYSCOMMAND, command, 0);
}

void DialogWindow::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (WindowData *data = WindowData::FromWidget(this)) {
        PaintScope scope(this);
        SendMessageA(data->hwnd(), WM_PAINT, 0, 0);
    }
}

void DialogWindow::closeEvent(QCloseEvent *event)
{
    WindowData *data = WindowData::FromWidget(this);
    if (m_ending || !data) {
        event->accept();
        return;
    }
    // The close box is the system menu's Close command.
    event->ignore();
    SendMessageA(data->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // Only a click on the dialog itself, or on a label or frame drawn on it,
    // opens the menu; controls that take clicks keep them.
    WindowData *control = nullptr;
    for (QWidget *w = childAt(event->pos()); w && w != this && !control; w = w->parentWidget())
        control = WindowData::FromWidget(w);
    const bool onDialog = !control || control->kind() == WindowKind::Static || control->kind() == WindowKind::GroupBox;
    if (event->reason() != QContextMenuEvent::Mouse || !onDialog) {
        event->ignore();
        return;
    }
    showSystemMenu(event->globalPos());
}

void DialogWindow::keyPressEvent(QKeyEvent *event)
{
    // The dialog keys are handled by the dialog manager's filter; the
    // toolkit's own dialog key handling must not run on top of it.
    QWidget::keyPressEvent(event);
}

void InstallDialogKeyboard()
{
    static QPointer<DialogKeyboard> keyboard;
    if (!keyboard) {
        keyboard = new DialogKeyboard;
        keyboard->setParent(qApp);
        qApp->installEventFilter(keyboard);
    }
}

} // namespace mfc
