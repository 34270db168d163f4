// Linked into a start-up probe: ends the process as soon as the first event
// loop runs, which is once the program's first dialog is shown.
#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>

namespace {
void endWhenShown()
{
    QTimer::singleShot(0, [] { std::_Exit(0); });
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(endWhenShown)
