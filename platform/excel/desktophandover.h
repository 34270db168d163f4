// The desktop's default program for spreadsheets, reached through xdg-utils.
// It counts as available when xdg-open is on the search path and
// "xdg-mime query default" names a program for the .xlsx type.
#pragma once

#include "excel/handover.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
    ~DesktopHandOver() override;
    DesktopHandOver(const DesktopHandOver &) = delete;
    DesktopHandOver &operator=(const DesktopHandOver &) = delete;

    // The lookup takes the better part of a second (xdg-mime is a shell
    // script reading the desktop's files), too long for a click to wait. The
    // answer is kept; only the first call waits for it, while it is not in
    // yet (the program starts the lookup as it starts). Each call starts a
    // new lookup in the background, so that a program installed or removed
    // meanwhile counts from the next call on.
    bool IsAvailable() override;
    // Runs "xdg-open <path>" without a shell and does not wait for it:
    // xdg-open may run the program until the user closes it. When it ends
    // with an error, `failedLater` is called on the thread that waited.
    bool Open(const std::string &path, LateFailure failedLater) override;

private:
    void StartLookup();

    std::string m_searchPath;
    std::vector<std::string> m_environment; // as given to the programs started

    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::optional<bool> m_available;
    bool m_looking = false;
    std::thread m_lookup;
};

} // namespace excel
