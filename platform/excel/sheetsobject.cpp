/*
 * Serves a workbook's Sheets collection. The member table binds Item to GetItem, which takes
 * exactly one index counted from 1 and returns a new WorksheetObject over that sheet's shared
 * SheetModel.
 */
#include "excel/sheetsobject.h"

#include "excel/dispids.h"
#include "excel/worksheetobject.h"

namespace excel {

std::span<const SheetsObject::Member> SheetsObject::Members()
{
    static const Member kMembers[] = {
        {dispid::kItem, DISPATCH_PROPERTYGET, "Item", &SheetsObject::GetItem},
    };
    return kMembers;
}

SheetsObject::SheetsObject(std::shared_ptr<WorkbookModel> workbook) : m_workbook(std::move(workbook)) {}

void SheetsObject::GetItem(const DispArgs &args, VARIANT *result)
{
    args.ExpectCount(1, 1);
    long index = DispArgs::Integer(args.At(0), "Index");
    // Index 1 is sheets[0]; 0, a negative index or one past the count fails with DISP_E_BADINDEX.
    if (index < 1 || index > static_cast<long>(m_workbook->sheets.size()))
        throw DispatchError(DISP_E_BADINDEX, "Subscript out of range.");
    ReturnObject(result, new WorksheetObject(m_workbook->sheets[static_cast<size_t>(index - 1)]));
}

} // namespace excel
