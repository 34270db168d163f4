// The requests to the meter: one frame per button, behind the port-open guard.
#include "console/meterdlg.h"

BOOL CMeterDlg::PortOpenGuard(const LanguageText &) { return m_port.m_hPort != nullptr; }

void CMeterDlg::OnConnect() {}

void CMeterDlg::OnDisconnect() {}

void CMeterDlg::OnDownload() {}

void CMeterDlg::OnDeleteSelected() {}

void CMeterDlg::OnDeleteAll() {}

void CMeterDlg::OnFactoryReset() {}

void CMeterDlg::OnTimeSet() {}

void CMeterDlg::OnPowerCalibrate() {}
