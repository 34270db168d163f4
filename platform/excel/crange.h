// Excel's Range object.
#pragma once

#include "excel/dispids.h"
#include "ole/oledispatchdriver.h"

class CRange : public COleDispatchDriver {
public:
    CRange() = default;
    CRange(LPDISPATCH dispatch) : COleDispatchDriver(dispatch) {}
    using COleDispatchDriver::operator=;

    void put_Item(const VARIANT &RowIndex, const VARIANT &ColumnIndex, const VARIANT &newValue)
    {
        // Each VTS_ code stands for one argument that follows, in the same order; if the codes and
        // the arguments disagree, the variable arguments are read wrongly.
        static const BYTE params[] = VTS_VARIANT VTS_VARIANT VTS_VARIANT;
        InvokeHelper(excel::dispid::kItem, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, &RowIndex, &ColumnIndex,
                     &newValue);
    }
    void put_Value2(const VARIANT &newValue) { SetProperty(excel::dispid::kValue2, VT_VARIANT, &newValue); }
    void put_ColumnWidth(const VARIANT &newValue) { SetProperty(excel::dispid::kColumnWidth, VT_VARIANT, &newValue); }
    void Merge(const VARIANT &Across)
    {
        static const BYTE params[] = VTS_VARIANT;
        InvokeHelper(excel::dispid::kMerge, DISPATCH_METHOD, VT_EMPTY, nullptr, params, &Across);
    }
    // The values are Excel's alignment constants, the same terms that CellFormat keeps.
    void put_HorizontalAlignment(const VARIANT &newValue)
    {
        SetProperty(excel::dispid::kHorizontalAlignment, VT_VARIANT, &newValue);
    }
    void put_VerticalAlignment(const VARIANT &newValue)
    {
        SetProperty(excel::dispid::kVerticalAlignment, VT_VARIANT, &newValue);
    }
    void put_WrapText(const VARIANT &newValue) { SetProperty(excel::dispid::kWrapText, VT_VARIANT, &newValue); }
    // The dispatch returned is for CFont0, whose put_ methods then set the font of this range; it
    // stays null unless GetProperty stores one.
    LPDISPATCH get_Font()
    {
        LPDISPATCH result = nullptr;
        GetProperty(excel::dispid::kFont, VT_DISPATCH, &result);
        return result;
    }
    LPDISPATCH get_Interior()
    {
        LPDISPATCH result = nullptr;
        GetProperty(excel::dispid::kInterior, VT_DISPATCH, &result);
        return result;
    }
    // The result belongs to the caller (VariantClear).
    VARIANT BorderAround(const VARIANT &LineStyle, long Weight, long ColorIndex, const VARIANT &Color)
    {
        // Weight and ColorIndex go as plain longs (VTS_I4), while the line style and colour go as
        // variants, so a caller can pass a VT_ERROR with DISP_E_PARAMNOTFOUND for either to leave
        // it out.
        static const BYTE params[] = VTS_VARIANT VTS_I4 VTS_I4 VTS_VARIANT;
        VARIANT result;
        // Initialised to VT_EMPTY, so it can be cleared even when the call stores nothing into it.
        VariantInit(&result);
        InvokeHelper(excel::dispid::kBorderAround, DISPATCH_METHOD, VT_VARIANT, &result, params, &LineStyle, Weight,
                     ColorIndex, &Color);
        return result;
    }
};
