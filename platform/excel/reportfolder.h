// Where the server puts the workbooks it hands to the spreadsheet program:
// the user's documents folder, where the user looks for them and where the
// spreadsheet program's Save writes them back.
#pragma once

#include <string>

namespace excel {

// The documents folder of the user whose home is `home`: the
// XDG_DOCUMENTS_DIR line of the user-dirs.dirs file in `configHome`
// ("$HOME/..." or an absolute path), else `home`/Documents. A documents
// folder set to the home itself means none is chosen, as xdg-user-dirs
// writes it when the user switched it off.
std::string DocumentsFolder(const std::string &home, const std::string &configHome);

// The folder the reports go to: the documents folder of this user, from
// $HOME and $XDG_CONFIG_HOME (~/.config when unset).
std::string ReportFolder();

// Creates a new empty file named `name` and the date and time in the report
// folder ("Test Report 2026-12-14 10.31.xlsx", then "... (2).xlsx"), never
// one that exists, making the folder when it is missing, and returns its
// path. `name` loses what cannot stand in a file name. Throws
// std::runtime_error saying which folder failed and why.
std::string NewReportFile(const std::string &name);

// Test seam: an empty folder restores the default.
void SetReportFolderForTesting(const std::string &folder);

} // namespace excel
