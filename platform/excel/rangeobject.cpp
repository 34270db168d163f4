/*
 * Answers Range members by checking their arguments and writing into the shared sheet model.
 * Values go to cells, widths and merges go to the sheet, and other settings become one format
 * record over the whole rectangle. Font and Interior give out new objects that share the same
 * sheet and rectangle.
 */
#include "excel/rangeobject.h"

#include "excel/dispids.h"
#include "excel/fontobject.h"
#include "excel/formatvalues.h"
#include "excel/interiorobject.h"
#include "excel/palette.h"
#include "excel/xlconstants.h"

namespace excel {

namespace {

// Texts are kept as texts: nothing that looks like a number, a date or a
// formula is turned into one, so what the user typed cannot become a formula.
void StoreValue(SheetModel &sheet, int row, int column, const VARIANT &value)
{
    switch (value.vt) {
    case VT_EMPTY:
        sheet.ClearValue(row, column);
        break;
    case VT_I2:
    // Small integers, long integers and doubles all become numbers; other types, such as VT_R4 or
    // VT_CY, fall through to the type mismatch.
    case VT_I4:
    case VT_R8:
        sheet.SetNumber(row, column, DispArgs::Number(value, "cell value"));
        break;
    case VT_BSTR:
        // The length is counted in UTF-16 units of the BSTR and checked before anything is stored.
        if (SysStringLen(value.bstrVal) > kMaxCellText)
            throw DispatchError(E_INVALIDARG, "The text is longer than a cell can hold.");
        sheet.SetText(row, column, value.bstrVal, SysStringLen(value.bstrVal));
        break;
    default:
        throw DispatchError(DISP_E_TYPEMISMATCH, "Type mismatch: cell value.");
    }
}

[[noreturn]] void Unsupported(const char *what, long value)
{
    throw DispatchError(E_INVALIDARG,
                        std::string("The value ") + std::to_string(value) + " is not supported for " + what + ".");
}

} // namespace

std::span<const RangeObject::Member> RangeObject::Members()
{
    // Invoke matches both the id and the kind, so Item, Value2 and the other puts answer no get,
    // and Font and Interior answer no put.
    static const Member kMembers[] = {
        {dispid::kItem, DISPATCH_PROPERTYPUT, "Item", &RangeObject::PutItem},
        {dispid::kValue2, DISPATCH_PROPERTYPUT, "Value2", &RangeObject::PutValue2},
        {dispid::kColumnWidth, DISPATCH_PROPERTYPUT, "ColumnWidth", &RangeObject::PutColumnWidth},
        {dispid::kMerge, DISPATCH_METHOD, "Merge", &RangeObject::Merge},
        {dispid::kHorizontalAlignment, DISPATCH_PROPERTYPUT, "HorizontalAlignment",
         &RangeObject::PutHorizontalAlignment},
        {dispid::kVerticalAlignment, DISPATCH_PROPERTYPUT, "VerticalAlignment", &RangeObject::PutVerticalAlignment},
        {dispid::kWrapText, DISPATCH_PROPERTYPUT, "WrapText", &RangeObject::PutWrapText},
        {dispid::kFont, DISPATCH_PROPERTYGET, "Font", &RangeObject::GetFont},
        {dispid::kInterior, DISPATCH_PROPERTYGET, "Interior", &RangeObject::GetInterior},
        {dispid::kBorderAround, DISPATCH_METHOD, "BorderAround", &RangeObject::BorderAround},
    };
    return kMembers;
}

RangeObject::RangeObject(std::shared_ptr<SheetModel> sheet, const RangeRef &area)
    : m_sheet(std::move(sheet)), m_area(area)
{
}

void RangeObject::AddFormat(FormatField field, double value, int32_t extra)
{
    m_sheet->AddFormat({m_area, field, value, extra});
}

void RangeObject::PutItem(const DispArgs &args, VARIANT *)
{
    args.ExpectCount(2, 2);
    // Counted from the range's corner: with top 3, RowIndex 2 gives row 4 and RowIndex 0 gives row
    // 2, above the range. Only the sheet's own bounds are checked, so indices may reach past the
    // range.
    long row = m_area.top + DispArgs::Integer(args.At(0), "RowIndex") - 1;
    long column = m_area.left + DispArgs::Integer(args.At(1), "ColumnIndex") - 1;
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw DispatchError(E_INVALIDARG, "The cell lies outside the sheet.");
    StoreValue(*m_sheet, static_cast<int>(row), static_cast<int>(column), args.PutValue());
}

void RangeObject::PutValue2(const DispArgs &args, VARIANT *)
{
    args.ExpectCount(0, 0);
    // Checked before any cell changes. Every cell gets the same value, so a type or length error
    // throws at the first cell and leaves the range untouched.
    if (m_area.CellCount() > kMaxFormattedCells)
        throw DispatchError(E_INVALIDARG, "The range is too large.");
    for (int row = m_area.top; row <= m_area.bottom; ++row) {
        for (int column = m_area.left; column <= m_area.right; ++column)
            StoreValue(*m_sheet, row, column, args.PutValue());
    }
}

void RangeObject::PutColumnWidth(const DispArgs &args, VARIANT *)
{
    args.ExpectCount(0, 0);
    double width = DispArgs::Number(args.PutValue(), "ColumnWidth");
    if (width < 0 || width > 255)
        throw DispatchError(E_INVALIDARG, "A column width lies between 0 and 255.");
    // Every column from left to right gets the width; the rows of the range play no part.
    m_sheet->SetColumnWidth(m_area.left, m_area.right, width);
}

void RangeObject::Merge(const DispArgs &args, VARIANT *)
{
    args.ExpectCount(0, 1);
    // Across omitted or False merges the whole rectangle into one; True is refused.
    if (!args.IsOmitted(0) && DispArgs::Boolean(args.At(0), "Across"))
        throw DispatchError(E_INVALIDARG, "Merging row by row is not supported.");
    m_sheet->Merge(m_area);
}

void RangeObject::PutHorizontalAlignment(const DispArgs &args, VARIANT *)
{
    PutAlignment(args, FormatField::HorizontalAlignment, "HorizontalAlignment", HorizontalAlignmentValue);
}

void RangeObject::PutVerticalAlignment(const DispArgs &args, VARIANT *)
{
    PutAlignment(args, FormatField::VerticalAlignment, "VerticalAlignment", VerticalAlignmentValue);
}

void RangeObject::PutAlignment(const DispArgs &args, FormatField field, const char *what,
                               std::optional<uint8_t> (*known)(long))
{
    args.ExpectCount(0, 0);
    // The lookup serves only as the check; the format record keeps the Excel constant itself.
    long value = DispArgs::Integer(args.PutValue(), what);
    if (!known(value))
        Unsupported(what, value);
    AddFormat(field, value);
}

void RangeObject::PutWrapText(const DispArgs &args, VARIANT *)
{
    args.ExpectCount(0, 0);
    AddFormat(FormatField::WrapText, DispArgs::Boolean(args.PutValue(), "WrapText"));
}

void RangeObject::GetFont(const DispArgs &args, VARIANT *result)
{
    args.ExpectCount(0, 0);
    // Each get builds a fresh object, whose settings reach the cells through the shared sheet and
    // not through this Range.
    ReturnObject(result, new FontObject(m_sheet, m_area));
}

void RangeObject::GetInterior(const DispArgs &args, VARIANT *result)
{
    args.ExpectCount(0, 0);
    ReturnObject(result, new InteriorObject(m_sheet, m_area));
}

void RangeObject::BorderAround(const DispArgs &args, VARIANT *result)
{
    args.ExpectCount(0, 4);
    // Only xlContinuous is accepted as LineStyle; the argument is read again only to name its
    // value in the error.
    if (!args.IsOmitted(0) && DispArgs::Integer(args.At(0), "LineStyle") != xlContinuous)
        Unsupported("LineStyle", DispArgs::Integer(args.At(0), "LineStyle"));
    long weight = args.IsOmitted(1) ? xlThin : DispArgs::Integer(args.At(1), "Weight");
    if (!BorderWeightValue(weight))
        Unsupported("Weight", weight);
    // xlColorIndexAutomatic passes through as it is; any other index must be a palette entry.
    long colorIndex = args.IsOmitted(2) ? xlColorIndexAutomatic : DispArgs::Integer(args.At(2), "ColorIndex");
    if (colorIndex != xlColorIndexAutomatic && !PaletteColor(static_cast<int>(colorIndex)))
        Unsupported("ColorIndex", colorIndex);
    if (!args.IsOmitted(3))
        throw DispatchError(E_INVALIDARG, "A border colour as RGB is not supported.");
    // The weight goes in as the value and the colour index as the extra field of one record.
    AddFormat(FormatField::BorderAround, weight, static_cast<int32_t>(colorIndex));
    if (result) {
        // True is set only after the record is added, so a refused call returns no value.
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;
    }
}

} // namespace excel
