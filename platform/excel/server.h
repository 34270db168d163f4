// The "Excel.Application" automation server. Linking the excel library
// registers it under that ProgID; CreateDispatch then finds it.
#pragma once

#include "ole/dispatch.h"

namespace excel {

extern const char kProgId[];

// A new Application object, or CO_E_SERVER_EXEC_FAILURE when no program is
// there to take the workbooks (see HandOver::IsAvailable).
HRESULT CreateApplication(LPDISPATCH *object);

} // namespace excel
