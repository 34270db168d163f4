// The About box of the main dialog's system menu.
#pragma once

#include "mfc/afxwin.h"

class CAboutDlg : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    CAboutDlg();
    ~CAboutDlg() override;

protected:
    void DoDataExchange(CDataExchange *dx) override;
};
