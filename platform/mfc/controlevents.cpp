/*
 * Turns mouse presses and focus changes of a control's widgets into window messages for the
 * control's window, and lets the handler replay the original event as its default processing. The
 * event filter builds the message, pushes the event onto a stack of routed events, sends the
 * message synchronously, then pops it. RunDefaultEventProcessing resends the top event at most
 * once, and marks it in g_passing so that the filter lets it through to the widget.
 */
#include "mfc/controlevents.h"

#include "mfc/windowdata.h"
#include "mfc/wnd.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPointer>

#include <vector>

namespace mfc {

namespace {

// One event being routed; done is set once its default processing has run, and the QPointer goes
// null if the receiver is destroyed meanwhile.
struct Routed {
    QPointer<QObject> receiver;
    QEvent *event;
    bool done;
};

std::vector<Routed> g_routed;
const QEvent *g_passing = nullptr;

HWND handleOfWidget(QWidget *widget)
{
    WindowData *data = widget ? WindowData::FromWidget(widget) : nullptr;
    return data ? data->hwnd() : nullptr;
}

class ControlEventRouter : public QObject {
public:
    ControlEventRouter(QWidget *control) : QObject(control), m_control(control) {}

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The event being replayed passes straight to the widget; without this check it would be
        // routed back into the handler again.
        if (event == g_passing)
            return false;
        WindowData *data = WindowData::FromWidget(m_control);
        CWnd *target = data ? data->attached() : nullptr;
        if (!target)
            return false;
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            // Client coordinates: inside the control's frame.
            const QPoint point =
                m_control->mapFromGlobal(mouse->globalPosition().toPoint()) - m_control->contentsRect().topLeft();
            message = WM_LBUTTONDOWN;
            wParam = MK_LBUTTON;
            lParam = MAKELPARAM(point.x(), point.y());
            break;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // The other window of the focus change, as far as it is known.
            QWidget *other = event->type() == QEvent::FocusOut ? QApplication::focusWidget() : nullptr;
            message = event->type() == QEvent::FocusIn ? WM_SETFOCUS : WM_KILLFOCUS;
            wParam = reinterpret_cast<WPARAM>(other == m_control ? nullptr : handleOfWidget(other));
            break;
        }
        default:
            return false;
        }
        // Events whose message has no handler reach the widget untouched. A handled event is
        // swallowed by returning true, so the widget sees it only if the handler replayed it.
        if (!target->HasMessageHandler(message))
            return false;
        g_routed.push_back({object, event, false});
        SendMessageA(data->hwnd(), message, wParam, lParam);
        g_routed.pop_back();
        return true;
    }

private:
    QWidget *m_control;
};

} // namespace

void RouteControlEvents(QWidget *control, QWidget *inner)
{
    auto *router = new ControlEventRouter(control);
    control->installEventFilter(router);
    if (inner)
        inner->installEventFilter(router);
}

void RunDefaultEventProcessing()
{
    if (g_routed.empty())
        return;
    Routed &routed = g_routed.back();
    if (routed.done || !routed.receiver)
        return;
    routed.done = true;
    const QEvent *outer = g_passing;
    g_passing = routed.event;
    QCoreApplication::sendEvent(routed.receiver, routed.event);
    g_passing = outer;
}

} // namespace mfc
