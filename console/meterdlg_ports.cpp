// The port list and the open/close button.
#include "console/meterdlg.h"

void CMeterDlg::EnumerateComPorts() {}

void CMeterDlg::RefreshPortList() {}

void CMeterDlg::OnPortListDropDown() {}

void CMeterDlg::OnOpenClosePort() {}
