// Excel's Interior object (the fill) of a range.
#pragma once

#include "excel/dispatchobject.h"
#include "excel/sheetmodel.h"

#include <memory>

namespace excel {

class InteriorObject final : public DispatchObject<InteriorObject> {
public:
    static constexpr const char *kClassName = "Interior";
    static std::span<const Member> Members();

    InteriorObject(std::shared_ptr<SheetModel> sheet, const RangeRef &area);

    // 1 to 56 fill with a colour of the default palette; 0 and xlColorIndexNone
    // take the fill away.
    void PutColorIndex(const DispArgs &args, VARIANT *result);

private:
    std::shared_ptr<SheetModel> m_sheet;
    RangeRef m_area;
};

} // namespace excel
