// Excel's Workbook object.
#pragma once

#include "excel/dispatchobject.h"
#include "excel/workbookmodel.h"

#include <memory>

namespace excel {

// Holds no state except the shared model, so every Workbook object made over one model shows the
// same sheets.
class WorkbookObject final : public DispatchObject<WorkbookObject> {
public:
    static constexpr const char *kClassName = "Workbook";
    static std::span<const Member> Members();

    explicit WorkbookObject(std::shared_ptr<WorkbookModel> workbook);

    void GetSheets(const DispArgs &args, VARIANT *result);

private:
    // Passed on to each SheetsObject that GetSheets returns.
    std::shared_ptr<WorkbookModel> m_workbook;
};

} // namespace excel
