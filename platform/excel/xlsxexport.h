// Writes a workbook of the server to an .xlsx file with libxlsxwriter.
#pragma once

#include "excel/workbookmodel.h"

#include <string>
#include <string_view>

namespace excel {

// Writes the workbook to `path`, with the library's temporary files in the
// same folder, so that a full disk is that folder's. Rows whose texts wrap
// or use a larger font get the height those texts need. Throws
// std::runtime_error saying what could not be written where, and that the
// disk is full when it is.
void WriteXlsx(const WorkbookModel &workbook, const std::string &path);

// The text as a cell of the file stores it: readers turn "_xHHHH_" into the
// character HHHH, so a literal one gets its underscore escaped ("_x005F_").
// Appends to `out`; false when the text needed nothing, `out` untouched.
bool EscapeCellText(std::string_view text, std::string &out);

} // namespace excel
