/*
 * Turns an IDispatch call's DISPPARAMS into checked values. DispArgs counts the arguments a member
 * received, reads them in call order and converts single VARIANTs to an integer, number, boolean
 * or text. A wrong count or type throws DispatchError with the matching dispatch error code.
 */
#include "excel/dispargs.h"

#include <cmath>

namespace excel {

namespace {

[[noreturn]] void Mismatch(const char *what)
{
    throw DispatchError(DISP_E_TYPEMISMATCH, std::string("Type mismatch: ") + what + ".");
}

} // namespace

DispatchError::DispatchError(SCODE code, const std::string &description) : std::runtime_error(description), scode(code)
{
}

DispatchError DispatchError::Told(SCODE code, const std::string &description)
{
    DispatchError error(code, description);
    // ShowWorkbook throws errors marked this way for messages written for the user; the plain
    // constructor is used for count and type faults.
    error.standsAlone = true;
    return error;
}

// A property put carries its new value as an extra entry, which is not counted among the member's
// arguments.
DispArgs::DispArgs(const DISPPARAMS &params, bool put)
    : m_params(params), m_count(put ? params.cArgs - 1 : params.cArgs)
{
}

// For a put with cArgs 3 (m_count 2), At(0) is rgvarg[2] and At(1) is rgvarg[1], while rgvarg[0]
// is the new value.
const VARIANT &DispArgs::At(UINT i) const
{
    // rgvarg holds the arguments last first, behind a put's new value.
    return m_params.rgvarg[m_params.cArgs - 1 - i];
}

const VARIANT &DispArgs::PutValue() const { return m_params.rgvarg[0]; }

bool DispArgs::IsOmitted(UINT i) const
{
    // An index past the count also counts as omitted, so optional trailing arguments need no
    // special case.
    if (i >= m_count)
        return true;
    const VARIANT &value = At(i);
    return value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND;
}

void DispArgs::ExpectCount(UINT least, UINT most) const
{
    if (m_count < least || m_count > most)
        throw DispatchError(DISP_E_BADPARAMCOUNT, "Wrong number of arguments.");
}

long DispArgs::Integer(const VARIANT &value, const char *what)
{
    // Only two- and four-byte integers are taken; Mismatch always throws, so no path falls off the
    // end of the switch.
    switch (value.vt) {
    case VT_I2:
        return value.iVal;
    case VT_I4:
        return value.lVal;
    default:
        Mismatch(what);
    }
}

double DispArgs::Number(const VARIANT &value, const char *what)
{
    if (value.vt == VT_R8) {
        // NaN and infinities are refused; integer variants are widened to double.
        if (!std::isfinite(value.dblVal))
            Mismatch(what);
        return value.dblVal;
    }
    return static_cast<double>(Integer(value, what));
}

bool DispArgs::Boolean(const VARIANT &value, const char *what)
{
    // VARIANT_TRUE is -1, so any value other than VARIANT_FALSE counts as true; integers are taken
    // too, with 0 meaning false.
    if (value.vt == VT_BOOL)
        return value.boolVal != VARIANT_FALSE;
    return Integer(value, what) != 0;
}

// Returns the caller's VARIANT itself, so it is valid only while the call's parameters are.
const VARIANT &DispArgs::Text(const VARIANT &value, const char *what)
{
    if (value.vt != VT_BSTR)
        Mismatch(what);
    return value;
}

} // namespace excel
