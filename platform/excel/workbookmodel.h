// A workbook as the server keeps it: its name and its sheets.
#pragma once

#include "excel/sheetmodel.h"

#include <memory>
#include <string>
#include <vector>

namespace excel {

struct WorkbookModel {
    std::string name;
    std::vector<std::shared_ptr<SheetModel>> sheets;
};

} // namespace excel
