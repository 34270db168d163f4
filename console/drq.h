// The application object: runs the main dialog modally; the program ends
// when the dialog ends. Both editions share it; each edition supplies the
// main dialog it runs.
#pragma once

#include "mfc/afxwin.h"

class CDRQApp : public CWinApp {
    DECLARE_MESSAGE_MAP()

public:
    CDRQApp();
    ~CDRQApp() override;

    BOOL InitInstance() override;

private:
    // Constructs the edition's main dialog on the stack, makes it the main
    // window and runs it modally; the dialog is destroyed on return. Defined
    // beside each edition's dialog.
    void RunMainDialog();
};

extern CDRQApp g_app;
