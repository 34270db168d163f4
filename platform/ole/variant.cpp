/*
 * Implements the value rules of VARIANT for the two types that own something, BSTR and IDispatch;
 * the value of any other type is plain bits.
 */
#include "ole/variant.h"

#include "ole/dispatch.h"

#include <cstring>

void VariantInit(VARIANT *v)
{
    // The whole union is zeroed along with the tag, so no stale pointer survives.
    std::memset(static_cast<void *>(v), 0, sizeof(VARIANT));
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT *v)
{
    if (!v)
        return E_INVALIDARG;
    // Only VT_BSTR and VT_DISPATCH own resources; any other value, a VT_VARIANT pointer included,
    // is dropped without freeing anything.
    switch (v->vt) {
    case VT_BSTR:
        SysFreeString(v->bstrVal);
        break;
    case VT_DISPATCH:
        if (v->pdispVal)
            v->pdispVal->Release();
        break;
    default:
        break;
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT *dest, const VARIANT *src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    // Copying a value onto itself returns early, skipping a needless duplicate and free.
    if (dest == src)
        return S_OK;
    VARIANT copy = *src;
    if (src->vt == VT_BSTR && src->bstrVal) {
        // The new BSTR is allocated with the source's length, so embedded zero characters are
        // kept.
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if (src->vt == VT_DISPATCH && src->pdispVal) {
        src->pdispVal->AddRef();
    }
    // dest is cleared only once the copy is complete, so a failed allocation leaves dest
    // untouched.
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}
