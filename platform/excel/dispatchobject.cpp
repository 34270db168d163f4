/*
 * Holds the countdown behind the failure seam and the helpers Invoke uses to give back a new
 * object and to fill in a failure.
 */
#include "excel/dispatchobject.h"

#include <atomic>

namespace excel {

namespace {

std::atomic<int> g_callsUntilFailure{0};

} // namespace

void FailMemberCallForTesting(int nth) { g_callsUntilFailure.store(nth); }

void CheckFailureForTesting()
{
    int left = g_callsUntilFailure.load();
    // Counts down only while positive, retrying when another call changed the value; with nth 2
    // the next call leaves 1 and the one after throws.
    while (left > 0 && !g_callsUntilFailure.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 1)
        throw DispatchError(E_FAIL, "Simulated failure.");
}

void ReturnObject(VARIANT *result, IDispatch *object)
{
    if (!result) {
        // Nobody takes the new object's initial reference, so it is released here.
        object->Release();
        return;
    }
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
}

void DescribeError(EXCEPINFO *exception, SCODE code, const std::string &description)
{
    if (!exception)
        return;
    *exception = EXCEPINFO{};
    // The struct is zeroed first, so every field not set here stays empty.
    exception->bstrSource = SysAllocStringFromAnsi("Excel.Application");
    exception->bstrDescription = SysAllocStringFromAnsi(description.c_str());
    exception->scode = code;
}

} // namespace excel
