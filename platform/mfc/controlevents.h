// Mouse presses and focus changes of a dialog's controls as window messages.
// An event becomes a message only when the object attached to the control
// maps that message; the message's default processing (Default() in the
// handler, or no handler at all) is the control's own handling of the event,
// run at that moment, so a handler may act before or after it, or not run
// it at all.
#pragma once

class QWidget;

namespace mfc {

// Routes the events of `control` (and of `inner`, a part of it such as a list
// view's viewport, when given) to the control's window.
void RouteControlEvents(QWidget *control, QWidget *inner = nullptr);

// The default processing of the message being routed now.
void RunDefaultEventProcessing();

} // namespace mfc
