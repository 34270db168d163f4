// The late-bound automation interface: members are reached by their
// dispatch identifier only; there is no lookup by name.
#pragma once

#include "ole/variant.h"

typedef LONG DISPID;

#define DISPID_PROPERTYPUT (-3)

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4

// Arguments stand in reverse order, the last one at rgvarg[0]; a property
// put passes its new value first, named DISPID_PROPERTYPUT.
struct DISPPARAMS {
    VARIANTARG *rgvarg;
    DISPID *rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// Filled by the server when Invoke returns DISP_E_EXCEPTION; the caller owns
// the two texts afterwards.
struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    SCODE scode;
};

struct IDispatch {
    virtual ULONG AddRef() = 0;
    // Destroys the object when the last reference goes.
    virtual ULONG Release() = 0;
    virtual HRESULT Invoke(DISPID member, WORD flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *exception,
                           UINT *argumentError) = 0;

protected:
    ~IDispatch() = default;
};
