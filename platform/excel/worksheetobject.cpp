/*
 * Gives a worksheet's Cells, Range and UsedRange properties to automation. Each returns a new
 * RangeObject over the same shared SheetModel. The range spans the whole sheet, the addressed
 * cells, or the sheet's UsedRange as it is at the time of the call.
 */
#include "excel/worksheetobject.h"

#include "excel/dispids.h"
#include "excel/rangeobject.h"

namespace excel {

namespace {

// Takes the argument as text, converts it with BstrToAnsi and parses it as one cell address; text
// that does not parse fails with E_INVALIDARG, and the message quotes that text.
CellRef CellArgument(const VARIANT &value, const char *what)
{
    const VARIANT &text = DispArgs::Text(value, what);
    std::string address = BstrToAnsi(text.bstrVal);
    auto cell = ParseCellAddress(address);
    if (!cell)
        throw DispatchError(E_INVALIDARG, "\"" + address + "\" is not a cell address.");
    return *cell;
}

} // namespace

std::span<const WorksheetObject::Member> WorksheetObject::Members()
{
    static const Member kMembers[] = {
        {dispid::kCells, DISPATCH_PROPERTYGET, "Cells", &WorksheetObject::GetCells},
        {dispid::kRange, DISPATCH_PROPERTYGET, "Range", &WorksheetObject::GetRange},
        {dispid::kUsedRange, DISPATCH_PROPERTYGET, "UsedRange", &WorksheetObject::GetUsedRange},
    };
    return kMembers;
}

WorksheetObject::WorksheetObject(std::shared_ptr<SheetModel> sheet) : m_sheet(std::move(sheet)) {}

void WorksheetObject::GetCells(const DispArgs &args, VARIANT *result)
{
    args.ExpectCount(0, 0);
    // RangeRef::WholeSheet is passed as it is, so the sheet's contents do not limit it.
    ReturnObject(result, new RangeObject(m_sheet, RangeRef::WholeSheet()));
}

void WorksheetObject::GetRange(const DispArgs &args, VARIANT *result)
{
    args.ExpectCount(1, 2);
    CellRef first = CellArgument(args.At(0), "Cell1");
    // Without Cell2 the range is the single cell, so Range("b2") spans B2 alone.
    CellRef second = args.IsOmitted(1) ? first : CellArgument(args.At(1), "Cell2");
    ReturnObject(result, new RangeObject(m_sheet, RangeRef::Spanning(first, second)));
}

void WorksheetObject::GetUsedRange(const DispArgs &args, VARIANT *result)
{
    args.ExpectCount(0, 0);
    ReturnObject(result, new RangeObject(m_sheet, m_sheet->UsedRange()));
}

} // namespace excel
