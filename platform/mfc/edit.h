// CEdit: single-line and multi-line edit fields of a dialog.
#pragma once

#include "mfc/wnd.h"

class CEdit : public CWnd {};
