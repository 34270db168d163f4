// Where the server puts the workbooks it hands to the spreadsheet program: a
// folder of the user's own ($XDG_CACHE_HOME/power-meter/reports, else
// ~/.cache/power-meter/reports), created with mode 0700.
#pragma once

#include <string>

namespace excel {

// Creates a new empty file named after the workbook with a unique suffix
// ("Book1-a8Xk2Q.xlsx") and returns its path. Throws std::runtime_error when
// the folder cannot be made or is not the user's own.
std::string NewReportFile(const std::string &bookName);

std::string ReportFolder();

// Test seam: an empty folder restores the default.
void SetReportFolderForTesting(const std::string &folder);

} // namespace excel
