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
    // once from what it last found out, except the first time.
    virtual bool IsAvailable() = 0;
    // Starts the program on the file; false when it could not be started.
    virtual bool Open(const std::string &path, LateFailure failedLater) = 0;
};

std::shared_ptr<HandOver> CurrentHandOver();

// Test seam: nullptr restores the desktop's hand-over.
void SetHandOverForTesting(std::shared_ptr<HandOver> handOver);

} // namespace excel
