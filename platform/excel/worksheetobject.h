// Excel's Worksheet object.
#pragma once

#include "excel/dispatchobject.h"
#include "excel/sheetmodel.h"

#include <memory>

namespace excel {

class WorksheetObject final : public DispatchObject<WorksheetObject> {
public:
    static constexpr const char *kClassName = "Worksheet";
    static std::span<const Member> Members();

    explicit WorksheetObject(std::shared_ptr<SheetModel> sheet);

    void GetCells(const DispArgs &args, VARIANT *result);
    // Cell1 and the optional Cell2 are single-cell addresses such as "a1".
    void GetRange(const DispArgs &args, VARIANT *result);
    void GetUsedRange(const DispArgs &args, VARIANT *result);

private:
    std::shared_ptr<SheetModel> m_sheet;
};

} // namespace excel
