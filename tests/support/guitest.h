// Helpers for driving the framework's dialogs as a person would: a test
// main with the toolkit on the offscreen platform, scripts that run inside
// a dialog's modal loop, polling waits, message-box answers and screenshots.
#pragma once

#include "win32/message.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace guitest {

// The test program's main: toolkit and framework up, the application named
// `appName` as if the program file were <build folder>/<appName>.
int Main(int argc, char **argv, const char *appName);

// Runs `script` once the next modal loop runs (the dialog is then shown).
void InLoop(std::function<void()> script);

// Calls `run` (which runs a dialog modally) with `script` inside the dialog's
// loop, given the dialog's window. A failed check in the script, or a dialog
// still open a generous time after the script has returned, ends every
// dialog so that the test never hangs; the script's own waits keep their
// own limits. Returns what `run` returns.
long long RunModal(const std::function<long long()> &run, std::function<void(QWidget *)> script);

// Processes events until `condition` holds or `timeoutMs` passes. The limit
// is generous: a loaded machine is slow, and a wait that is met returns at
// once.
bool WaitFor(const std::function<bool()> &condition, int timeoutMs = 30000);

// Presses and releases `key` in `widget`, each event at the address of the
// one before it: the toolkit builds its key events in one place, so a key
// handler that remembers an event by its address mistakes later ones for it.
void PressKey(QWidget *widget, Qt::Key key);

// The innermost open modal dialog window, or null.
QWidget *ActiveDialog();
// The dialog's control `id` (the first one for a repeated id).
QWidget *Control(QWidget *dialog, int id);
// Every control of a dialog in template order.
std::vector<QWidget *> Controls(QWidget *dialog);

// The visible texts of a menu's items ("" for separators).
std::vector<std::string> MenuTexts(QWidget *menu);

// Answers every box with `answer`, or through a function of the box.
void AnswerBoxes(int answer);
void AnswerBoxes(std::function<std::optional<int>(const win32::MessageBoxRequest &)> responder);
void StopAnsweringBoxes();

// Ends every open modal dialog with Cancel (clean-up after a failed check).
void CloseAllDialogs();

// Writes a PNG of `widget` into the build folder; returns its path.
std::string SaveScreenshot(QWidget *widget, const std::string &name);

std::string Utf8(const QString &text);

} // namespace guitest
