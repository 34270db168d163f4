// The application object and the framework's global functions. The program
// defines exactly one global object of a CWinApp subclass; the framework's
// main (winmain.cpp) plays WinMain: it names the application after the
// program file, starts the toolkit and runs the object's InitInstance.
#pragma once

#include "mfc/cmdtarget.h"
#include "mfc/cstring.h"

class CWnd;

#define ID_HELP 0xE146

class CWinApp : public CCmdTarget {
    DECLARE_MESSAGE_MAP()

public:
    // No name: the application is named after the program file.
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszExeName = nullptr;
    LPCSTR m_pszHelpFilePath = nullptr;
    HINSTANCE m_hInstance = nullptr;
    CWnd *m_pMainWnd = nullptr;

    virtual BOOL InitApplication();
    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();

    HICON LoadIcon(UINT id) const;
    HICON LoadIcon(LPCSTR name) const;

    void OnHelp();

private:
    friend void AfxWinInit(const char *modulePath);
    std::string m_appName;
    std::string m_exeName;
    std::string m_helpPath;
};

CWinApp *AfxGetApp();
CWnd *AfxGetMainWnd();
LPCSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();

// The application message box: caption the application name, owned by the
// active dialog; with no icon asked for, OK and OK/Cancel boxes show the
// exclamation icon.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));

// Names the application after the program file at `modulePath` (its file
// name without extension) and sets the help-file path beside it.
void AfxWinInit(const char *modulePath);
// The framework's WinMain: initialises, runs InitInstance, and Run when
// InitInstance returns TRUE; returns the exit code.
int AfxWinMain(int argc, char **argv);
