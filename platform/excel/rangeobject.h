// Excel's Range object: a rectangle of cells of one worksheet.
#pragma once

#include "excel/cellformat.h"
#include "excel/dispatchobject.h"
#include "excel/sheetmodel.h"

#include <memory>
#include <optional>

namespace excel {

class RangeObject final : public DispatchObject<RangeObject> {
public:
    static constexpr const char *kClassName = "Range";
    static std::span<const Member> Members();

    RangeObject(std::shared_ptr<SheetModel> sheet, const RangeRef &area);

    // Item(row, column) counts from the range's upper-left cell, 1 being
    // that cell, and may reach beyond the range.
    void PutItem(const DispArgs &args, VARIANT *result);
    void PutValue2(const DispArgs &args, VARIANT *result);
    void PutColumnWidth(const DispArgs &args, VARIANT *result);
    void Merge(const DispArgs &args, VARIANT *result);
    void PutHorizontalAlignment(const DispArgs &args, VARIANT *result);
    void PutVerticalAlignment(const DispArgs &args, VARIANT *result);
    void PutWrapText(const DispArgs &args, VARIANT *result);
    void GetFont(const DispArgs &args, VARIANT *result);
    void GetInterior(const DispArgs &args, VARIANT *result);
    void BorderAround(const DispArgs &args, VARIANT *result);

private:
    void PutAlignment(const DispArgs &args, FormatField field, const char *what, std::optional<uint8_t> (*known)(long));
    void AddFormat(FormatField field, double value, int32_t extra = 0);

    std::shared_ptr<SheetModel> m_sheet;
    RangeRef m_area;
};

} // namespace excel
