// The framework stand-in, as the program's code includes it.
#pragma once

#include "mfc/button.h"
#include "mfc/combobox.h"
#include "mfc/cstring.h"
#include "mfc/dc.h"
#include "mfc/dialog.h"
#include "mfc/edit.h"
#include "mfc/exception.h"
#include "mfc/icon.h"
#include "mfc/menu.h"
#include "mfc/rect.h"
#include "mfc/static.h"
#include "mfc/winapp.h"
#include "mfc/wnd.h"
#include "win32/message.h"
#include "win32/winuser.h"

#define afx_msg
