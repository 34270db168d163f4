#include "excel/applicationobject.h"

#include "excel/dispids.h"
#include "excel/reportfolder.h"
#include "excel/workbooksobject.h"
#include "excel/xlsxexport.h"
#include "win32/message.h"
#include "win32/module.h"

#include <cstdio>
#include <sys/stat.h>

namespace excel {

namespace {

// The file is named after what the workbook says it is: the first sheet's
// upper-left text (a report's title), else the workbook's name.
std::string NameOf(const WorkbookModel &workbook)
{
    if (!workbook.sheets.empty()) {
        const SheetModel &first = *workbook.sheets.front();
        if (const CellValue *cell = first.Find(1, 1); cell && !first.TextOf(*cell).empty())
            return std::string(first.TextOf(*cell));
    }
    return workbook.name;
}

std::string NotStarted(const std::string &path)
{
    return "The spreadsheet program could not be started to open the report " + path + ".";
}

// The caption of the program's own boxes: its file's name.
std::string ProgramName()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string name = path;
    name = name.substr(name.find_last_of('/') + 1);
    return name.substr(0, name.find_last_of('.'));
}

struct FileStamp {
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};

    static FileStamp Of(const std::string &path)
    {
        FileStamp stamp;
        struct stat info;
        if (stat(path.c_str(), &info) == 0)
            stamp = {info.st_ino, info.st_size, info.st_mtim};
        return stamp;
    }
    bool operator==(const FileStamp &other) const
    {
        return inode == other.inode && size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

// The program gave up on the report after the click had returned: the user
// is told in the program's box, and the file goes unless the program saved
// something into it meanwhile.
void TellNotStartedLater(const std::string &path, const FileStamp &written)
{
    if (FileStamp::Of(path) == written)
        std::remove(path.c_str());
    MessageBoxA(nullptr, NotStarted(path).c_str(), ProgramName().c_str(), MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

std::span<const ApplicationObject::Member> ApplicationObject::Members()
{
    static const Member kMembers[] = {
        {dispid::kWorkbooks, DISPATCH_PROPERTYGET, "Workbooks", &ApplicationObject::GetWorkbooks},
        {dispid::kVisible, DISPATCH_PROPERTYPUT, "Visible", &ApplicationObject::PutVisible},
        {dispid::kUserControl, DISPATCH_PROPERTYPUT, "UserControl", &ApplicationObject::PutUserControl},
    };
    return kMembers;
}

ApplicationObject::ApplicationObject(std::shared_ptr<HandOver> handOver) : m_state(std::make_shared<ApplicationState>())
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
    // What fails here is the user's to mend (a full disk, a folder that
    // cannot be written, a program that does not start): the box says what
    // and where rather than which member failed.
    std::string path;
    try {
        path = NewReportFile(NameOf(workbook));
        WriteXlsx(workbook, path);
    } catch (const std::bad_alloc &) {
        if (!path.empty())
            std::remove(path.c_str());
        throw;
    } catch (const std::exception &error) {
        if (!path.empty())
            std::remove(path.c_str());
        throw DispatchError::Told(E_FAIL, error.what());
    }
    const FileStamp written = FileStamp::Of(path);
    if (!m_state->handOver->Open(path, [path, written] { TellNotStartedLater(path, written); })) {
        std::remove(path.c_str());
        throw DispatchError::Told(CO_E_SERVER_EXEC_FAILURE, NotStarted(path));
    }
}

} // namespace excel
