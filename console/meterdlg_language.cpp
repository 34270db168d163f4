// The interface languages: control texts, the record list's columns and the
// language list.
#include "console/meterdlg.h"

void CMeterDlg::ApplyLanguage() {}

void CMeterDlg::OnLanguageCloseUp() {}
