// COleVariant: a VARIANT that owns its value and frees it when it goes.
#pragma once

#include "ole/variant.h"

class COleVariant : public VARIANT {
public:
    COleVariant();
    COleVariant(const VARIANT &src);
    COleVariant(const COleVariant &src);
    COleVariant(COleVariant &&src) noexcept;
    // Integers become VT_I4; vtSrc may instead ask for VT_ERROR (an SCODE,
    // DISP_E_PARAMNOTFOUND being the omitted argument) or VT_BOOL.
    COleVariant(long value, VARTYPE vtSrc = VT_I4);
    COleVariant(int value, VARTYPE vtSrc = VT_I4);
    COleVariant(short value, VARTYPE vtSrc = VT_I2);
    COleVariant(double value);
    // An 8-bit text, converted to a BSTR.
    COleVariant(LPCSTR text);
    ~COleVariant();

    COleVariant &operator=(const VARIANT &src);
    COleVariant &operator=(const COleVariant &src);
    COleVariant &operator=(COleVariant &&src) noexcept;

    operator LPVARIANT();
    operator LPCVARIANT() const;

private:
    void SetInteger(long value, VARTYPE vtSrc);
};
