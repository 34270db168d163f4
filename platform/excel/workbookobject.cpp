/*
 * Exposes a workbook's Sheets property. The member table binds it to GetSheets, which takes no
 * arguments and returns a new SheetsObject over the same shared WorkbookModel.
 */
#include "excel/workbookobject.h"

#include "excel/dispids.h"
#include "excel/sheetsobject.h"

namespace excel {

std::span<const WorkbookObject::Member> WorkbookObject::Members()
{
    static const Member kMembers[] = {
        {dispid::kSheets, DISPATCH_PROPERTYGET, "Sheets", &WorkbookObject::GetSheets},
    };
    return kMembers;
}

WorkbookObject::WorkbookObject(std::shared_ptr<WorkbookModel> workbook) : m_workbook(std::move(workbook)) {}

void WorkbookObject::GetSheets(const DispArgs &args, VARIANT *result)
{
    args.ExpectCount(0, 0);
    ReturnObject(result, new SheetsObject(m_workbook));
}

} // namespace excel
