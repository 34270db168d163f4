// The arguments of one Invoke, in the order the caller wrote them, and the
// error a member raises when it cannot act on them.
#pragma once

#include "ole/dispatch.h"

#include <stdexcept>
#include <string>

namespace excel {

// Reported to the caller as DISP_E_EXCEPTION with this code and text. The
// text follows the name of the member that failed, as Excel words it, unless
// it is the user's to read as it stands (see Told).
class DispatchError : public std::runtime_error {
public:
    DispatchError(SCODE code, const std::string &description);
    SCODE scode;
    bool standsAlone = false;

    // A failure the user can act on (a full disk, a spreadsheet program that
    // does not start), worded for the user: what failed and where. It is
    // reported as it stands, without the member that met it.
    static DispatchError Told(SCODE code, const std::string &description);
};

class DispArgs {
public:
    // For a property put the new value is not counted among the arguments.
    DispArgs(const DISPPARAMS &params, bool put);

    UINT Count() const { return m_count; }
    const VARIANT &At(UINT i) const;
    const VARIANT &PutValue() const;
    // An optional argument left out: not passed, or passed as VT_ERROR
    // DISP_E_PARAMNOTFOUND.
    bool IsOmitted(UINT i) const;
    void ExpectCount(UINT least, UINT most) const;

    // Readers of one value; what names it in the error text.
    static long Integer(const VARIANT &value, const char *what);
    static double Number(const VARIANT &value, const char *what);
    static bool Boolean(const VARIANT &value, const char *what);
    static const VARIANT &Text(const VARIANT &value, const char *what);

private:
    const DISPPARAMS &m_params;
    UINT m_count;
};

} // namespace excel
