// COM initialisation of the calling thread. Creating an object by ProgID
// needs it, as on Windows.
#pragma once

#include "ole/oleerror.h"

// S_OK the first time on a thread, S_FALSE after; E_INVALIDARG when
// reserved is not NULL.
HRESULT CoInitialize(LPVOID reserved);

// Whether CoInitialize has succeeded on the calling thread.
bool OleIsThreadInitialized();

// Test seam: while set, CoInitialize initialises the thread as usual but
// returns this result (for example E_INVALIDARG). S_OK restores the real one.
void OleSetCoInitializeResultForTesting(HRESULT forced);
