// Excel's Application object: the server's top-level object, one per
// CreateDispatch.
#pragma once

#include "excel/dispatchobject.h"
#include "excel/handover.h"
#include "excel/workbookmodel.h"

#include <memory>
#include <vector>

namespace excel {

struct ApplicationState {
    std::shared_ptr<HandOver> handOver;
    bool visible = false;
    bool userControl = false;
    int booksAdded = 0;
    std::vector<std::shared_ptr<WorkbookModel>> workbooks;
};

class ApplicationObject final : public DispatchObject<ApplicationObject> {
public:
    static constexpr const char *kClassName = "Application";
    static std::span<const Member> Members();

    explicit ApplicationObject(std::shared_ptr<HandOver> handOver);

    void GetWorkbooks(const DispArgs &args, VARIANT *result);
    // Showing the application writes each workbook to a file and hands it to
    // the spreadsheet program, since that is where the user sees it.
    void PutVisible(const DispArgs &args, VARIANT *result);
    void PutUserControl(const DispArgs &args, VARIANT *result);

private:
    void ShowWorkbook(const WorkbookModel &workbook);

    std::shared_ptr<ApplicationState> m_state;
};

} // namespace excel
