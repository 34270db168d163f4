#include "console/drq.h"

#include "ole/afxdisp.h"

BEGIN_MESSAGE_MAP(CDRQApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

// No name of our own: the framework names the application after the program
// file, and its message boxes carry that name.
CDRQApp::CDRQApp() = default;

CDRQApp::~CDRQApp() = default;

CDRQApp g_app;

BOOL CDRQApp::InitInstance()
{
    AfxEnableControlContainer();

    RunMainDialog();

    // The dialog has ended: return FALSE so that the framework ends the
    // program rather than entering its own message loop.
    return FALSE;
}
