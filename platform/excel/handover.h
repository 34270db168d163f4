// How a finished workbook reaches the user: the desktop's default program
// for spreadsheets opens it. Tests put a recorder in its place.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace excel {

class HandOver {
public:
    // Called on a thread of the hand-over's own when the program that was
    // started on a file gives up on it with an error, after Open returned.
    using LateFailure = std::function<void()>;

    virtual ~HandOver() = default;
    // Whether a program is there to take workbooks; without one the server
    // cannot start, as Excel cannot where it is not installed. Answers at
    // once from what it last found out; the first time it may have to wait
    // until it has found out (see StartHandOver).
    virtual bool IsAvailable() = 0;
    // Starts the program on the file; false when it could not be started.
    virtual bool Open(const std::string &path, LateFailure failedLater) = 0;
};

std::shared_ptr<HandOver> CurrentHandOver();

// Brings up the desktop's hand-over, which begins finding out in the
// background whether the desktop has a spreadsheet program, so that the
// first report seldom waits for the answer. Called as the program starts;
// does nothing while a hand-over for testing is installed, so that a test
// process asks the desktop nothing.
void StartHandOver();

// Test seam: nullptr restores the desktop's hand-over.
void SetHandOverForTesting(std::shared_ptr<HandOver> handOver);

} // namespace excel
