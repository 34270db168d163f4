/*
 * Gives a VARIANT ownership of its value. Each constructor starts from an empty value and then
 * fills it. Copies go through VariantCopy, which duplicates the value; moves take the bits and
 * leave the source empty; the destructor clears. Failures are thrown as COleException.
 */
#include "ole/olevariant.h"

#include "ole/oleexception.h"

COleVariant::COleVariant() { VariantInit(this); }

COleVariant::COleVariant(const VARIANT &src)
{
    VariantInit(this);
    // VariantCopy leaves this empty when it fails, so nothing leaks when the throw abandons the
    // constructor.
    COleException::Check(VariantCopy(this, &src));
}

COleVariant::COleVariant(const COleVariant &src) : COleVariant(static_cast<const VARIANT &>(src)) {}

// The VARIANT base copies the bits; reinitialising src stops both objects from freeing the same
// BSTR or reference.
COleVariant::COleVariant(COleVariant &&src) noexcept : VARIANT(src) { VariantInit(&src); }

COleVariant::COleVariant(long value, VARTYPE vtSrc) { SetInteger(value, vtSrc); }

// int and short go through the long overload of SetInteger; a short defaults to VT_I2 rather than
// VT_I4.
COleVariant::COleVariant(int value, VARTYPE vtSrc) { SetInteger(value, vtSrc); }

COleVariant::COleVariant(short value, VARTYPE vtSrc) { SetInteger(value, vtSrc); }

COleVariant::COleVariant(double value)
{
    VariantInit(this);
    vt = VT_R8;
    dblVal = value;
}

COleVariant::COleVariant(LPCSTR text)
{
    VariantInit(this);
    vt = VT_BSTR;
    bstrVal = SysAllocStringFromAnsi(text ? text : "");
    if (!bstrVal) {
        // vt is reset first because the null BSTR must not be left tagged as a string.
        vt = VT_EMPTY;
        COleException::Check(E_OUTOFMEMORY);
    }
}

COleVariant::~COleVariant() { VariantClear(this); }

// VariantCopy clears the old value only after the copy has succeeded, so a failure leaves this
// unchanged.
COleVariant &COleVariant::operator=(const VARIANT &src)
{
    COleException::Check(VariantCopy(this, &src));
    return *this;
}

COleVariant &COleVariant::operator=(const COleVariant &src) { return *this = static_cast<const VARIANT &>(src); }

COleVariant &COleVariant::operator=(COleVariant &&src) noexcept
{
    if (this != &src) {
        VariantClear(this);
        static_cast<VARIANT &>(*this) = src;
        VariantInit(&src);
    }
    return *this;
}

COleVariant::operator LPVARIANT() { return this; }

COleVariant::operator LPCVARIANT() const { return this; }

void COleVariant::SetInteger(long value, VARTYPE vtSrc)
{
    // The integer constructors skip the default constructor, so this VariantInit is their only
    // initialisation.
    VariantInit(this);
    switch (vtSrc) {
    case VT_I2:
        vt = VT_I2;
        // VT_I2 keeps only 16 bits; for example, 70000 is stored as 4464.
        iVal = static_cast<SHORT>(value);
        break;
    case VT_BOOL:
        vt = VT_BOOL;
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_ERROR:
        vt = VT_ERROR;
        scode = static_cast<SCODE>(value);
        break;
    case VT_I4:
        vt = VT_I4;
        lVal = static_cast<LONG>(value);
        break;
    default:
        // An unsupported vtSrc throws while the value is still VT_EMPTY.
        COleException::Check(DISP_E_BADVARTYPE);
    }
}
