// The application object: runs the main dialog modally; the program ends
// when the dialog ends.
#pragma once

#include "mfc/afxwin.h"

class CDRQApp : public CWinApp {
    DECLARE_MESSAGE_MAP()

public:
    CDRQApp();
    ~CDRQApp() override;

    BOOL InitInstance() override;
};

extern CDRQApp g_app;
