/*
 * Translates Excel's alignment and border-weight constants into libxlsxwriter's through small
 * fixed tables searched in order. A constant without an entry yields nothing, which the setters
 * treat as unsupported.
 */
#include "excel/formatvalues.h"

#include "excel/xlconstants.h"

#include <xlsxwriter.h>

namespace excel {

namespace {

// One pair of a table: the Excel constant and the libxlsxwriter value for it.
struct Mapping {
    long excel;
    uint8_t library;
};

const Mapping kHorizontal[] = {
    {xlHAlignGeneral, LXW_ALIGN_NONE},
    {xlHAlignLeft, LXW_ALIGN_LEFT},
    {xlHAlignCenter, LXW_ALIGN_CENTER},
    {xlHAlignRight, LXW_ALIGN_RIGHT},
    {xlHAlignFill, LXW_ALIGN_FILL},
    {xlHAlignJustify, LXW_ALIGN_JUSTIFY},
    {xlHAlignCenterAcrossSelection, LXW_ALIGN_CENTER_ACROSS},
    {xlHAlignDistributed, LXW_ALIGN_DISTRIBUTED},
};

const Mapping kVertical[] = {
    {xlVAlignTop, LXW_ALIGN_VERTICAL_TOP},
    {xlVAlignCenter, LXW_ALIGN_VERTICAL_CENTER},
    {xlVAlignBottom, LXW_ALIGN_VERTICAL_BOTTOM},
    {xlVAlignJustify, LXW_ALIGN_VERTICAL_JUSTIFY},
    {xlVAlignDistributed, LXW_ALIGN_VERTICAL_DISTRIBUTED},
};

// Only these four weights are accepted, each mapped to the library's border style of the same
// name.
const Mapping kBorderWeight[] = {
    {xlHairline, LXW_BORDER_HAIR},
    {xlThin, LXW_BORDER_THIN},
    {xlMedium, LXW_BORDER_MEDIUM},
    {xlThick, LXW_BORDER_THICK},
};

// N comes from the array, so each table is passed without a size; a linear search suits tables of
// at most eight entries.
template <size_t N>
std::optional<uint8_t> Lookup(const Mapping (&table)[N], long excelValue)
{
    for (const Mapping &entry : table) {
        if (entry.excel == excelValue)
            return entry.library;
    }
    return std::nullopt;
}

} // namespace

std::optional<uint8_t> HorizontalAlignmentValue(long excelValue) { return Lookup(kHorizontal, excelValue); }

std::optional<uint8_t> VerticalAlignmentValue(long excelValue) { return Lookup(kVertical, excelValue); }

std::optional<uint8_t> BorderWeightValue(long excelValue) { return Lookup(kBorderWeight, excelValue); }

} // namespace excel
