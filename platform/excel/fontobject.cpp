/*
 * Records font settings for a range. Each put checks its value and adds one format record covering
 * the whole range to the sheet model, which every object of that sheet shares.
 */
#include "excel/fontobject.h"

#include "excel/dispids.h"

#include <cmath>

namespace excel {

std::span<const FontObject::Member> FontObject::Members()
{
    static const Member kMembers[] = {
        {dispid::kSize, DISPATCH_PROPERTYPUT, "Size", &FontObject::PutSize},
        {dispid::kBold, DISPATCH_PROPERTYPUT, "Bold", &FontObject::PutBold},
        {dispid::kColor, DISPATCH_PROPERTYPUT, "Color", &FontObject::PutColor},
    };
    return kMembers;
}

FontObject::FontObject(std::shared_ptr<SheetModel> sheet, const RangeRef &area)
    : m_sheet(std::move(sheet)), m_area(area)
{
}

void FontObject::PutSize(const DispArgs &args, VARIANT *)
{
    // A put takes no index arguments; the new value comes from PutValue.
    args.ExpectCount(0, 0);
    double size = DispArgs::Number(args.PutValue(), "Size");
    if (size < 1 || size > 409)
        throw DispatchError(E_INVALIDARG, "A font size lies between 1 and 409.");
    m_sheet->AddFormat({m_area, FormatField::FontSize, size, 0});
}

void FontObject::PutBold(const DispArgs &args, VARIANT *)
{
    args.ExpectCount(0, 0);
    // Stored as 1.0 or 0.0 because the format record's value is a double.
    m_sheet->AddFormat({m_area, FormatField::FontBold, DispArgs::Boolean(args.PutValue(), "Bold") ? 1.0 : 0.0, 0});
}

void FontObject::PutColor(const DispArgs &args, VARIANT *)
{
    args.ExpectCount(0, 0);
    double color = DispArgs::Number(args.PutValue(), "Color");
    // Fractions are refused as well as values outside 0 to 0xFFFFFF; 255.5 fails, while 255 passes
    // as pure red.
    if (color < 0 || color > 0xFFFFFF || color != std::floor(color))
        throw DispatchError(E_INVALIDARG, "A colour is an RGB value from 0 to 16777215.");
    m_sheet->AddFormat({m_area, FormatField::FontColor, color, 0});
}

} // namespace excel
