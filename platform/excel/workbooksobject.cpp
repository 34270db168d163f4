/*
 * Handles Workbooks.Add, which takes at most one argument and requires it to be omitted. It makes
 * a new WorkbookModel named from the counter in the shared ApplicationState and holding one sheet,
 * Sheet1. The model is recorded in the state's workbooks and returned as a WorkbookObject.
 */
#include "excel/workbooksobject.h"

#include "excel/dispids.h"
#include "excel/workbookobject.h"

namespace excel {

std::span<const WorkbooksObject::Member> WorkbooksObject::Members()
{
    static const Member kMembers[] = {
        {dispid::kAdd, DISPATCH_METHOD, "Add", &WorkbooksObject::Add},
    };
    return kMembers;
}

WorkbooksObject::WorkbooksObject(std::shared_ptr<ApplicationState> state) : m_state(std::move(state)) {}

void WorkbooksObject::Add(const DispArgs &args, VARIANT *result)
{
    args.ExpectCount(0, 1);
    if (!args.IsOmitted(0))
        throw DispatchError(E_INVALIDARG, "Workbook templates are not supported.");
    auto workbook = std::make_shared<WorkbookModel>();
    // The counter is raised before it is used: if it is 2 before the call, the book is named
    // Book3.
    workbook->name = "Book" + std::to_string(++m_state->booksAdded);
    workbook->sheets.push_back(std::make_shared<SheetModel>("Sheet1"));
    m_state->workbooks.push_back(workbook);
    ReturnObject(result, new WorkbookObject(workbook));
}

} // namespace excel
