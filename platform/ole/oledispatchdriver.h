// COleDispatchDriver: holds one IDispatch reference and calls its members by
// dispatch identifier. Wrapper classes derive from it and give each member a
// method that calls InvokeHelper.
#pragma once

#include "ole/dispatch.h"
#include "ole/oleexception.h"

#include <cstdarg>

// Parameter types for InvokeHelper, one byte each, concatenated into a
// string: VTS_VARIANT VTS_I4 gives "\x0C\x03".
#define VTS_I2 "\x02"      // short
#define VTS_I4 "\x03"      // long
#define VTS_R8 "\x05"      // double
#define VTS_BSTR "\x08"    // LPCSTR, an 8-bit text
#define VTS_BOOL "\x0B"    // BOOL
#define VTS_VARIANT "\x0C" // const VARIANT *
#define VTS_NONE nullptr

class COleDispatchDriver {
public:
    COleDispatchDriver();
    // Takes over the caller's reference.
    COleDispatchDriver(LPDISPATCH dispatch, BOOL autoRelease = TRUE);
    COleDispatchDriver(const COleDispatchDriver &src);
    COleDispatchDriver(COleDispatchDriver &&src) noexcept;
    ~COleDispatchDriver();

    COleDispatchDriver &operator=(const COleDispatchDriver &src);
    COleDispatchDriver &operator=(COleDispatchDriver &&src) noexcept;
    // Releases the object held and takes over the caller's reference.
    COleDispatchDriver &operator=(LPDISPATCH dispatch);

    // Starts the server registered under the ProgID. FALSE when none is
    // registered or it cannot be started; pError then receives the code.
    BOOL CreateDispatch(LPCSTR progId, COleException *pError = nullptr);
    void AttachDispatch(LPDISPATCH dispatch, BOOL autoRelease = TRUE);
    void ReleaseDispatch();

    // Calls a member. pbParamInfo lists the types of the variable arguments
    // (VTS_*); vtRet is VT_EMPTY (no result), VT_DISPATCH (pvRet is an
    // LPDISPATCH* that receives a reference) or VT_VARIANT (pvRet is a
    // VARIANT* that receives the value). A failed call throws
    // COleDispatchException when the server described the error, otherwise
    // COleException.
    void InvokeHelper(DISPID member, WORD flags, VARTYPE vtRet, void *pvRet, const BYTE *pbParamInfo, ...);
    void InvokeHelperV(DISPID member, WORD flags, VARTYPE vtRet, void *pvRet, const BYTE *pbParamInfo, va_list args);
    // A property get without arguments, and a property put of one value of
    // type vtProp (passed as InvokeHelper takes that type; vtProp is a UINT
    // since va_start may not follow a promoted parameter).
    void GetProperty(DISPID member, VARTYPE vtProp, void *pvProp);
    void SetProperty(DISPID member, UINT vtProp, ...);

    LPDISPATCH m_lpDispatch;
    BOOL m_bAutoRelease;
};
