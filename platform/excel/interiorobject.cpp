/*
 * Sets a range's fill by adding one format record to the shared sheet model.
 */
#include "excel/interiorobject.h"

#include "excel/dispids.h"
#include "excel/palette.h"
#include "excel/xlconstants.h"

namespace excel {

std::span<const InteriorObject::Member> InteriorObject::Members()
{
    static const Member kMembers[] = {
        {dispid::kColorIndex, DISPATCH_PROPERTYPUT, "ColorIndex", &InteriorObject::PutColorIndex},
    };
    return kMembers;
}

InteriorObject::InteriorObject(std::shared_ptr<SheetModel> sheet, const RangeRef &area)
    : m_sheet(std::move(sheet)), m_area(area)
{
}

void InteriorObject::PutColorIndex(const DispArgs &args, VARIANT *)
{
    args.ExpectCount(0, 0);
    long index = DispArgs::Integer(args.PutValue(), "ColorIndex");
    if (index == xlColorIndexNone)
        index = 0;
    // Any other index must be a palette entry from 1 to 56; 57 or -1 is refused.
    if (index != 0 && !PaletteColor(static_cast<int>(index)))
        throw DispatchError(E_INVALIDARG, "The value " + std::to_string(index) + " is not a colour index.");
    m_sheet->AddFormat({m_area, FormatField::InteriorColorIndex, static_cast<double>(index), 0});
}

} // namespace excel
