// Writes a workbook of the server to an .xlsx file with libxlsxwriter.
#pragma once

#include "excel/workbookmodel.h"

#include <string>

namespace excel {

// Throws std::runtime_error naming the library's complaint when a cell or
// the file cannot be written.
void WriteXlsx(const WorkbookModel &workbook, const std::string &path);

} // namespace excel
