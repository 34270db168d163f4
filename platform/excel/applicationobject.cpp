#include "excel/applicationobject.h"

#include "excel/reportfolder.h"
#include "excel/workbooksobject.h"
#include "excel/xlsxexport.h"

#include <cstdio>

namespace excel {

std::span<const ApplicationObject::Member> ApplicationObject::Members()
{
    static const Member kMembers[] = {
        {0x23C, DISPATCH_PROPERTYGET, "Workbooks", &ApplicationObject::GetWorkbooks},
        {0x22E, DISPATCH_PROPERTYPUT, "Visible", &ApplicationObject::PutVisible},
        {0x4BA, DISPATCH_PROPERTYPUT, "UserControl", &ApplicationObject::PutUserControl},
    };
    return kMembers;
}

ApplicationObject::ApplicationObject(std::shared_ptr<HandOver> handOver)
    : m_state(std::make_shared<ApplicationState>())
{
    m_state->handOver = std::move(handOver);
}

void ApplicationObject::GetWorkbooks(const DispArgs &args, VARIANT *result)
{
    args.ExpectCount(0, 0);
    ReturnObject(result, new WorkbooksObject(m_state));
}

void ApplicationObject::PutVisible(const DispArgs &args, VARIANT *)
{
    args.ExpectCount(0, 0);
    bool visible = DispArgs::Boolean(args.PutValue(), "Visible");
    if (visible && !m_state->visible) {
        for (const auto &workbook : m_state->workbooks)
            ShowWorkbook(*workbook);
    }
    m_state->visible = visible;
}

void ApplicationObject::PutUserControl(const DispArgs &args, VARIANT *)
{
    args.ExpectCount(0, 0);
    m_state->userControl = DispArgs::Boolean(args.PutValue(), "UserControl");
}

void ApplicationObject::ShowWorkbook(const WorkbookModel &workbook)
{
    std::string path = NewReportFile(workbook.name);
    try {
        WriteXlsx(workbook, path);
    } catch (...) {
        std::remove(path.c_str());
        throw;
    }
    if (!m_state->handOver->Open(path))
        throw DispatchError(CO_E_SERVER_EXEC_FAILURE, "The spreadsheet program could not be started.");
}

} // namespace excel
