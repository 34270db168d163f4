// Excel's Font object of a range.
#pragma once

#include "excel/dispatchobject.h"
#include "excel/sheetmodel.h"

#include <memory>

namespace excel {

class FontObject final : public DispatchObject<FontObject> {
public:
    static constexpr const char *kClassName = "Font";
    static std::span<const Member> Members();

    FontObject(std::shared_ptr<SheetModel> sheet, const RangeRef &area);

    void PutSize(const DispArgs &args, VARIANT *result);
    void PutBold(const DispArgs &args, VARIANT *result);
    // An RGB value with red in the low byte.
    void PutColor(const DispArgs &args, VARIANT *result);

private:
    std::shared_ptr<SheetModel> m_sheet;
    RangeRef m_area;
};

} // namespace excel
