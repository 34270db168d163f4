// HRESULT values and tests of the COM subset. Each macro is guarded so that
// another unit of the stand-ins may declare the same value.
#pragma once

#include "win32/types.h"

typedef LONG SCODE;

// The u suffix makes the literal unsigned, and the cast to int32_t turns a code with its top bit
// set into the negative HRESULT that FAILED tests for.
#define OLE_HRESULT_(v) (static_cast<HRESULT>(static_cast<int32_t>(v##u)))

#ifndef SUCCEEDED
// Every code with the top bit clear succeeds, S_FALSE (1) included.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#endif
#ifndef FAILED
// A code fails exactly when it is negative, that is, when its top bit is set.
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif

#ifndef S_OK
#define S_OK (static_cast<HRESULT>(0))
#endif
#ifndef S_FALSE
#define S_FALSE (static_cast<HRESULT>(1))
#endif
#ifndef E_NOTIMPL
#define E_NOTIMPL OLE_HRESULT_(0x80004001)
#endif
#ifndef E_POINTER
#define E_POINTER OLE_HRESULT_(0x80004003)
#endif
#ifndef E_FAIL
#define E_FAIL OLE_HRESULT_(0x80004005)
#endif
#ifndef E_UNEXPECTED
#define E_UNEXPECTED OLE_HRESULT_(0x8000FFFF)
#endif
#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY OLE_HRESULT_(0x8007000E)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG OLE_HRESULT_(0x80070057)
#endif
#ifndef DISP_E_MEMBERNOTFOUND
#define DISP_E_MEMBERNOTFOUND OLE_HRESULT_(0x80020003)
#endif
#ifndef DISP_E_PARAMNOTFOUND
#define DISP_E_PARAMNOTFOUND OLE_HRESULT_(0x80020004)
#endif
#ifndef DISP_E_TYPEMISMATCH
#define DISP_E_TYPEMISMATCH OLE_HRESULT_(0x80020005)
#endif
#ifndef DISP_E_NONAMEDARGS
#define DISP_E_NONAMEDARGS OLE_HRESULT_(0x80020007)
#endif
#ifndef DISP_E_BADVARTYPE
#define DISP_E_BADVARTYPE OLE_HRESULT_(0x80020008)
#endif
#ifndef DISP_E_BADINDEX
#define DISP_E_BADINDEX OLE_HRESULT_(0x8002000B)
#endif
#ifndef DISP_E_EXCEPTION
// Invoke returns this when it has filled EXCEPINFO; InvokeHelperV then throws
// COleDispatchException with the server's texts.
#define DISP_E_EXCEPTION OLE_HRESULT_(0x80020009)
#endif
#ifndef DISP_E_BADPARAMCOUNT
#define DISP_E_BADPARAMCOUNT OLE_HRESULT_(0x8002000E)
#endif
#ifndef DISP_E_PARAMNOTOPTIONAL
#define DISP_E_PARAMNOTOPTIONAL OLE_HRESULT_(0x8002000F)
#endif
#ifndef CO_E_NOTINITIALIZED
// OleCreateServer returns this on a thread that OleIsThreadInitialized reports as not initialized.
#define CO_E_NOTINITIALIZED OLE_HRESULT_(0x800401F0)
#endif
#ifndef CO_E_CLASSSTRING
// OleCreateServer returns this for a ProgID with no registered factory.
#define CO_E_CLASSSTRING OLE_HRESULT_(0x800401F3)
#endif
#ifndef CO_E_SERVER_EXEC_FAILURE
#define CO_E_SERVER_EXEC_FAILURE OLE_HRESULT_(0x80080005)
#endif
