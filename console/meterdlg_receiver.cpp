// The reply receiver: frames from the meter's bytes, and what each frame does.
#include "console/meterdlg.h"

LRESULT CMeterDlg::OnSerialByte(WPARAM, LPARAM) { return 0; }
