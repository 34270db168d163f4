// The common part of the server's objects: reference counting and the call
// of a member by its dispatch identifier through the object's member table.
#pragma once

#include "excel/dispargs.h"

#include <atomic>
#include <new>
#include <span>

namespace excel {

// Hands a new object to the caller's result, or drops it when the caller
// asked for none.
void ReturnObject(VARIANT *result, IDispatch *object);

// Fills the caller's EXCEPINFO as Excel does for a failed member.
void DescribeError(EXCEPINFO *exception, SCODE code, const std::string &description);

// Test seam: the nth member call from now on (1 being the next one) fails
// with a dispatch exception before it acts; 0 switches the failure off.
void FailMemberCallForTesting(int nth);
// Throws the simulated failure when its call has come.
void CheckFailureForTesting();

template <class Derived>
class DispatchObject : public IDispatch {
public:
    struct Member {
        DISPID id;
        WORD kind; // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
        const char *name;
        void (Derived::*call)(const DispArgs &args, VARIANT *result);
    };

    ULONG AddRef() override { return ++m_references; }

    ULONG Release() override
    {
        ULONG left = --m_references;
        if (left == 0)
            delete static_cast<Derived *>(this);
        return left;
    }

    HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *exception, UINT *) override
    {
        if (result)
            VariantInit(result);
        const Member *member = nullptr;
        for (const Member &candidate : Derived::Members()) {
            if (candidate.id == id && (candidate.kind & flags)) {
                member = &candidate;
                break;
            }
        }
        if (!member)
            return DISP_E_MEMBERNOTFOUND;
        static const DISPPARAMS none{nullptr, nullptr, 0, 0};
        const DISPPARAMS &given = params ? *params : none;
        bool put = member->kind == DISPATCH_PROPERTYPUT;
        if (put) {
            if (given.cNamedArgs != 1 || given.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT || given.cArgs < 1)
                return DISP_E_PARAMNOTOPTIONAL;
        } else if (given.cNamedArgs != 0) {
            return DISP_E_NONAMEDARGS;
        }
        try {
            CheckFailureForTesting();
            (static_cast<Derived *>(this)->*member->call)(DispArgs(given, put), result);
            return S_OK;
        } catch (const std::bad_alloc &) {
            return E_OUTOFMEMORY;
        } catch (const DispatchError &error) {
            DescribeError(exception, error.scode,
                          error.standsAlone ? std::string(error.what()) : Failure(*member, error.what()));
        } catch (const std::exception &error) {
            DescribeError(exception, E_FAIL, Failure(*member, error.what()));
        }
        if (result)
            VariantClear(result);
        return DISP_E_EXCEPTION;
    }

protected:
    DispatchObject() = default;
    ~DispatchObject() = default;

private:
    static std::string Failure(const Member &member, const char *reason)
    {
        std::string text = member.kind == DISPATCH_METHOD
                               ? std::string(member.name) + " method of " + Derived::kClassName + " class failed"
                               : std::string("Unable to ") + (member.kind == DISPATCH_PROPERTYPUT ? "set" : "get") +
                                     " the " + member.name + " property of the " + Derived::kClassName + " class";
        return text + ": " + reason;
    }

    std::atomic<ULONG> m_references{1};
};

} // namespace excel
