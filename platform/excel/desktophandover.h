// The desktop's default program for spreadsheets, reached through xdg-utils.
// It counts as available when xdg-open is on PATH and
// "xdg-mime query default" names a program for the .xlsx type.
#pragma once

#include "excel/handover.h"

namespace excel {

class DesktopHandOver : public HandOver {
public:
    bool IsAvailable() override;
    // Runs "xdg-open <path>" without a shell and does not wait for it.
    bool Open(const std::string &path) override;
};

} // namespace excel
