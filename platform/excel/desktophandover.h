// The desktop's default program for spreadsheets, reached through xdg-utils.
// It counts as available when xdg-open is on the search path and
// "xdg-mime query default" names a program for the .xlsx type.
#pragma once

#include "excel/handover.h"

#include <memory>
#include <string>
#include <vector>

namespace excel {

class DesktopHandOver : public HandOver {
public:
    // Searches xdg-open and xdg-mime in the folders of `searchPath` (a list
    // as PATH holds it), which the programs started see as their PATH; the
    // environment's PATH by default. Starts looking up the default program
    // in the background at once.
    DesktopHandOver();
    explicit DesktopHandOver(const std::string &searchPath);
    // Does not wait for a lookup that runs: it ends on its own.
    ~DesktopHandOver() override;
    DesktopHandOver(const DesktopHandOver &) = delete;
    DesktopHandOver &operator=(const DesktopHandOver &) = delete;

    // The lookup takes the better part of a second (xdg-mime is a shell
    // script reading the desktop's files), and on a slow desktop far longer,
    // too long for a click to wait. The answer is kept; a call before the
    // first answer is in waits for it a moment at most, and then counts
    // xdg-open alone, which finds the program itself (a file it cannot open
    // is told through Open's `failedLater`). Each call starts a new lookup in
    // the background unless one runs, so that a program installed or
    // removed meanwhile counts from a later call on.
    bool IsAvailable() override;
    // Runs "xdg-open <path>" without a shell and does not wait for it:
    // xdg-open may run the program until the user closes it. When it ends
    // with an error, `failedLater` is called on the thread that waited.
    bool Open(const std::string &path, LateFailure failedLater) override;

private:
    struct Lookup;

    // The lookups share it, so that one that outlives the hand-over (and
    // the program's statics) touches nothing that has ended.
    std::shared_ptr<Lookup> m_lookup;
};

} // namespace excel
