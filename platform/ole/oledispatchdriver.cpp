/*
 * Drives late-bound calls on the IDispatch that a COleDispatchDriver holds. InvokeHelper and
 * SetProperty gather their variable arguments and pass them to InvokeHelperV. InvokeHelperV reads
 * each argument by its one-byte type code into a CallArguments buffer, in reverse order, and calls
 * Invoke. It turns a failure into COleException or COleDispatchException and hands back the result
 * in the form vtRet asks for. Copies of a driver add a reference, while moves and AttachDispatch
 * take one over; ReleaseDispatch releases it only when m_bAutoRelease is set. CreateDispatch gets
 * its object from the ProgID registry through OleCreateServer.
 */
#include "ole/oledispatchdriver.h"

#include "ole/progid.h"

#include <cstdarg>
#include <cstring>
#include <vector>

namespace {

// Owns the BSTRs that the driver made from 8-bit texts for one call. The
// few arguments of a call sit in the object itself, since a report makes
// hundreds of thousands of calls.
class CallArguments {
public:
    // Up to kInline arguments use the inline array; more spill into a vector, and m_values then
    // points at its data. Every slot starts VT_EMPTY, so a slot left unfilled after a throw holds
    // nothing.
    explicit CallArguments(size_t count)
    {
        if (count > kInline) {
            m_spill.resize(count);
            m_values = m_spill.data();
        }
        for (size_t i = 0; i < count; ++i)
            VariantInit(&m_values[i]);
    }
    // Frees only the BSTRs recorded by OwnString; VT_VARIANT slots are shallow copies whose
    // contents the caller still owns, so they are not cleared.
    ~CallArguments()
    {
        for (size_t i : m_ownedStrings)
            SysFreeString(m_values[i].bstrVal);
    }
    // Copying is barred because m_values may point into this object's own m_inline array.
    CallArguments(const CallArguments &) = delete;
    CallArguments &operator=(const CallArguments &) = delete;

    VARIANT &At(size_t i) { return m_values[i]; }
    VARIANT *Data() { return m_values; }
    // A slot is recorded only after its allocation succeeded, so the destructor never frees a null
    // or foreign BSTR.
    void OwnString(size_t i) { m_ownedStrings.push_back(i); }

private:
    static constexpr size_t kInline = 8;
    VARIANT m_inline[kInline];
    std::vector<VARIANT> m_spill;
    VARIANT *m_values = m_inline;
    std::vector<size_t> m_ownedStrings;
};

// Reads one variable argument of the type code into v.
void ReadArgument(BYTE type, va_list *args, VARIANT &v, CallArguments &call, size_t index)
{
    switch (type) {
    case VT_I2:
        v.vt = VT_I2;
        // A short passed through the ellipsis arrives promoted to int, so it is read as int and
        // narrowed.
        v.iVal = static_cast<SHORT>(va_arg(*args, int));
        break;
    case VT_I4:
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(va_arg(*args, long));
        break;
    case VT_R8:
        v.vt = VT_R8;
        v.dblVal = va_arg(*args, double);
        break;
    case VT_BOOL:
        v.vt = VT_BOOL;
        // Any nonzero BOOL becomes VARIANT_TRUE; for example, 2 is sent as -1.
        v.boolVal = va_arg(*args, BOOL) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_BSTR: {
        LPCSTR text = va_arg(*args, LPCSTR);
        v.vt = VT_BSTR;
        // A null text is sent as an empty string rather than failing the call.
        v.bstrVal = SysAllocStringFromAnsi(text ? text : "");
        if (!v.bstrVal)
            throw COleException(E_OUTOFMEMORY);
        call.OwnString(index);
        break;
    }
    case VT_VARIANT: {
        // A shallow copy: the caller keeps owning what the value refers to.
        const VARIANT *source = va_arg(*args, const VARIANT *);
        if (!source)
            throw COleException(E_POINTER);
        v = *source;
        break;
    }
    default:
        // Any other type byte stops the call before Invoke; VT_DISPATCH (9) is one example.
        throw COleException(DISP_E_BADVARTYPE);
    }
}

// Converts a text the server allocated and frees it, leaving the field null so it cannot be freed
// twice.
std::string TakeText(BSTR &text)
{
    std::string out = BstrToAnsi(text);
    SysFreeString(text);
    text = nullptr;
    return out;
}

} // namespace

COleDispatchDriver::COleDispatchDriver() : m_lpDispatch(nullptr), m_bAutoRelease(TRUE) {}

COleDispatchDriver::COleDispatchDriver(LPDISPATCH dispatch, BOOL autoRelease)
    : m_lpDispatch(dispatch), m_bAutoRelease(autoRelease)
{
}

// A copy always owns the reference it adds and releases it, whatever the source's m_bAutoRelease
// is.
COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver &src)
    : m_lpDispatch(src.m_lpDispatch), m_bAutoRelease(TRUE)
{
    if (m_lpDispatch)
        m_lpDispatch->AddRef();
}

// The source is left empty so that its destructor releases nothing.
COleDispatchDriver::COleDispatchDriver(COleDispatchDriver &&src) noexcept
    : m_lpDispatch(src.m_lpDispatch), m_bAutoRelease(src.m_bAutoRelease)
{
    src.m_lpDispatch = nullptr;
}

COleDispatchDriver::~COleDispatchDriver() { ReleaseDispatch(); }

COleDispatchDriver &COleDispatchDriver::operator=(const COleDispatchDriver &src)
{
    // AddRef comes before ReleaseDispatch, so self-assignment, or two drivers sharing one object,
    // cannot drop the last reference before it is taken again.
    if (src.m_lpDispatch)
        src.m_lpDispatch->AddRef();
    ReleaseDispatch();
    m_lpDispatch = src.m_lpDispatch;
    m_bAutoRelease = TRUE;
    return *this;
}

COleDispatchDriver &COleDispatchDriver::operator=(COleDispatchDriver &&src) noexcept
{
    if (this != &src) {
        ReleaseDispatch();
        m_lpDispatch = src.m_lpDispatch;
        m_bAutoRelease = src.m_bAutoRelease;
        src.m_lpDispatch = nullptr;
    }
    return *this;
}

COleDispatchDriver &COleDispatchDriver::operator=(LPDISPATCH dispatch)
{
    AttachDispatch(dispatch, TRUE);
    return *this;
}

BOOL COleDispatchDriver::CreateDispatch(LPCSTR progId, COleException *pError)
{
    ReleaseDispatch();
    LPDISPATCH created = nullptr;
    // A null progId gives E_POINTER without consulting the registry.
    HRESULT hr = progId ? OleCreateServer(progId, &created) : E_POINTER;
    // A factory that reports success but returns no object is reported as E_UNEXPECTED.
    if (FAILED(hr) || !created) {
        if (pError)
            *pError = COleException(static_cast<SCODE>(FAILED(hr) ? hr : E_UNEXPECTED));
        return FALSE;
    }
    AttachDispatch(created, TRUE);
    return TRUE;
}

void COleDispatchDriver::AttachDispatch(LPDISPATCH dispatch, BOOL autoRelease)
{
    // Attaching the pointer already held keeps its reference; only the auto-release flag changes.
    if (dispatch != m_lpDispatch)
        ReleaseDispatch();
    m_lpDispatch = dispatch;
    m_bAutoRelease = autoRelease;
}

void COleDispatchDriver::ReleaseDispatch()
{
    // The pointer is cleared before Release, so the driver holds nothing even if Release destroys
    // the object.
    LPDISPATCH dispatch = m_lpDispatch;
    m_lpDispatch = nullptr;
    if (dispatch && m_bAutoRelease)
        dispatch->Release();
}

void COleDispatchDriver::InvokeHelper(DISPID member, WORD flags, VARTYPE vtRet, void *pvRet, const BYTE *pbParamInfo,
                                      ...)
{
    va_list args;
    va_start(args, pbParamInfo);
    // va_end must also run on the throwing path, so the exception is caught, va_end runs, and the
    // exception is rethrown.
    try {
        InvokeHelperV(member, flags, vtRet, pvRet, pbParamInfo, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void COleDispatchDriver::GetProperty(DISPID member, VARTYPE vtProp, void *pvProp)
{
    InvokeHelper(member, DISPATCH_PROPERTYGET, vtProp, pvProp, nullptr);
}

void COleDispatchDriver::SetProperty(DISPID member, UINT vtProp, ...)
{
    // A one-entry type string with its terminating zero, so the strlen in InvokeHelperV counts
    // exactly one argument.
    const BYTE params[] = {static_cast<BYTE>(vtProp), 0};
    va_list args;
    va_start(args, vtProp);
    try {
        InvokeHelperV(member, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void COleDispatchDriver::InvokeHelperV(DISPID member, WORD flags, VARTYPE vtRet, void *pvRet, const BYTE *pbParamInfo,
                                       va_list args)
{
    if (!m_lpDispatch)
        throw COleException(E_POINTER);
    // Only three return forms are supported; any other vtRet fails before an argument is
    // converted.
    if (vtRet != VT_EMPTY && vtRet != VT_DISPATCH && vtRet != VT_VARIANT)
        throw COleException(DISP_E_BADVARTYPE);

    // The type string ends at its first zero byte, so its length is the argument count. For
    // example, VTS_VARIANT VTS_I4 gives 2, and VTS_NONE (null) gives 0.
    size_t count = pbParamInfo ? std::strlen(reinterpret_cast<const char *>(pbParamInfo)) : 0;
    CallArguments call(count);
    va_list reading;
    // ReadArgument advances the list through a pointer, so a copy is read and args itself is left
    // as passed.
    va_copy(reading, args);
    try {
        // The first argument goes last: Invoke receives them in reverse.
        for (size_t i = 0; i < count; ++i)
            ReadArgument(pbParamInfo[i], &reading, call.At(count - 1 - i), call, count - 1 - i);
    } catch (...) {
        va_end(reading);
        throw;
    }
    va_end(reading);

    // The new value of a property put must be named DISPID_PROPERTYPUT; putName lives here so the
    // pointer stays valid through Invoke.
    DISPID putName = DISPID_PROPERTYPUT;
    DISPPARAMS params{call.Data(), nullptr, static_cast<UINT>(count), 0};
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putName;
        params.cNamedArgs = 1;
    }

    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT argumentError = 0;
    HRESULT hr = m_lpDispatch->Invoke(member, flags, &params, &result, &exception, &argumentError);
    if (FAILED(hr)) {
        VariantClear(&result);
        if (hr == DISP_E_EXCEPTION) {
            // Both texts are converted and freed before the throw; the exception keeps only
            // std::string copies.
            std::string source = TakeText(exception.bstrSource);
            std::string description = TakeText(exception.bstrDescription);
            throw COleDispatchException(description, source, exception.wCode, exception.scode);
        }
        throw COleException(static_cast<SCODE>(hr));
    }

    switch (vtRet) {
    case VT_EMPTY:
        VariantClear(&result);
        break;
    case VT_DISPATCH:
        if (result.vt != VT_DISPATCH) {
            VariantClear(&result);
            throw COleException(DISP_E_TYPEMISMATCH);
        }
        *static_cast<LPDISPATCH *>(pvRet) = result.pdispVal;
        break;
    case VT_VARIANT:
        *static_cast<VARIANT *>(pvRet) = result;
        break;
    }
}
