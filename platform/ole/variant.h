// The automation VARIANT: a tagged value passed to and from IDispatch::Invoke.
#pragma once

#include "ole/bstr.h"
#include "ole/oleerror.h"
#include "win32/types.h"

struct IDispatch;
typedef IDispatch *LPDISPATCH;

typedef unsigned short VARTYPE;
typedef short SHORT;
typedef short VARIANT_BOOL;
typedef double DOUBLE;

#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_BYREF = 0x4000,
};

struct VARIANT;

struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        SHORT iVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IDispatch *pdispVal;
        VARIANT *pvarVal;
    };
};

struct VARIANT : tagVARIANT {};
typedef VARIANT VARIANTARG;
typedef const VARIANT *LPCVARIANT;
typedef VARIANT *LPVARIANT;

void VariantInit(VARIANT *v);
// Frees what the value owns (a BSTR, a dispatch reference) and leaves it empty.
HRESULT VariantClear(VARIANT *v);
// Deep copy: the BSTR is duplicated and the dispatch reference added to.
HRESULT VariantCopy(VARIANT *dest, const VARIANT *src);
