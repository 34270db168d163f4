// Excel's Workbooks collection of an application.
#pragma once

#include "excel/applicationobject.h"

namespace excel {

class WorkbooksObject final : public DispatchObject<WorkbooksObject> {
public:
    static constexpr const char *kClassName = "Workbooks";
    static std::span<const Member> Members();

    explicit WorkbooksObject(std::shared_ptr<ApplicationState> state);

    // A new workbook of one empty worksheet, as Excel makes without a
    // template.
    void Add(const DispArgs &args, VARIANT *result);

private:
    std::shared_ptr<ApplicationState> m_state;
};

} // namespace excel
