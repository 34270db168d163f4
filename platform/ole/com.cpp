/*
 * Records COM initialisation per thread in a thread-local flag; a process-wide atomic override
 * lets tests change CoInitialize's result while the thread still becomes initialised.
 */
#include "ole/com.h"

#include <atomic>

namespace {

thread_local bool t_initialized = false;
std::atomic<HRESULT> g_forcedResult{S_OK};

} // namespace

HRESULT CoInitialize(LPVOID reserved)
{
    if (reserved)
        return E_INVALIDARG;
    HRESULT result = t_initialized ? S_FALSE : S_OK;
    t_initialized = true;
    HRESULT forced = g_forcedResult.load();
    return forced != S_OK ? forced : result;
}

bool OleIsThreadInitialized() { return t_initialized; }

void OleSetCoInitializeResultForTesting(HRESULT forced) { g_forcedResult.store(forced); }
