// The common controls of the framework stand-in.
#pragma once

#include "mfc/afxwin.h"
#include "mfc/listctrl.h"
