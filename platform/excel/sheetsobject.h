// Excel's Sheets collection of a workbook.
#pragma once

#include "excel/dispatchobject.h"
#include "excel/workbookmodel.h"

#include <memory>

namespace excel {

class SheetsObject final : public DispatchObject<SheetsObject> {
public:
    static constexpr const char *kClassName = "Sheets";
    static std::span<const Member> Members();

    explicit SheetsObject(std::shared_ptr<WorkbookModel> workbook);

    // By position, counted from 1.
    void GetItem(const DispArgs &args, VARIANT *result);

private:
    std::shared_ptr<WorkbookModel> m_workbook;
};

} // namespace excel
