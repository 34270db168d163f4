// The spreadsheet test report of the record list.
#include "console/meterdlg.h"

void CMeterDlg::OnSaveOrPrint() {}
