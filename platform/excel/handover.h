// How a finished workbook reaches the user: the desktop's default program
// for spreadsheets opens it. Tests put a recorder in its place.
#pragma once

#include <memory>
#include <string>

namespace excel {

class HandOver {
public:
    virtual ~HandOver() = default;
    // Whether a program is there to take workbooks; without one the server
    // cannot start, as Excel cannot where it is not installed.
    virtual bool IsAvailable() = 0;
    // Starts the program on the file; false when it could not be started.
    virtual bool Open(const std::string &path) = 0;
};

std::shared_ptr<HandOver> CurrentHandOver();

// Test seam: nullptr restores the desktop's hand-over.
void SetHandOverForTesting(std::shared_ptr<HandOver> handOver);

} // namespace excel
