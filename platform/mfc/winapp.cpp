/*
 * Holds the one registered application object and drives its life. AfxWinMain starts the toolkit
 * and framework and names the application from the program path through AfxWinInit. It then calls
 * InitApplication, InitInstance, Run and ExitInstance in that order. The global Afx functions read
 * the registered object and cope with none being there. Message boxes take the application name as
 * caption, and the active modal dialog, or else the main window, as owner.
 */
#include "mfc/winapp.h"

#include "mfc/dialog.h"
#include "mfc/framework.h"
#include "mfc/icon.h"
#include "mfc/wnd.h"

#include <QApplication>

#include <memory>

namespace {
// A function-local static, so a CWinApp built during static initialisation registers into a slot
// that is already there.
CWinApp *&theApp()
{
    static CWinApp *app = nullptr;
    return app;
}
} // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR appName)
{
    if (appName) {
        m_appName = appName;
        m_pszAppName = m_appName.c_str();
    }
    // The object built last is the one registered; the destructor clears the slot only if it still
    // points here.
    theApp() = this;
}

CWinApp::~CWinApp()
{
    if (theApp() == this)
        theApp() = nullptr;
}

BOOL CWinApp::InitApplication() { return TRUE; }
BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::Run() { return QApplication::exec(); }
int CWinApp::ExitInstance() { return 0; }

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIcon(m_hInstance, MAKEINTRESOURCE(id)); }
HICON CWinApp::LoadIcon(LPCSTR name) const { return ::LoadIcon(m_hInstance, name); }

void CWinApp::OnHelp()
{
    // There is no help file on this platform; the command does nothing.
}

CWinApp *AfxGetApp() { return theApp(); }

CWnd *AfxGetMainWnd()
{
    CWinApp *app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

LPCSTR AfxGetAppName()
{
    CWinApp *app = AfxGetApp();
    return app && app->m_pszAppName ? app->m_pszAppName : "";
}

HINSTANCE AfxGetInstanceHandle()
{
    CWinApp *app = AfxGetApp();
    return app ? app->m_hInstance : nullptr;
}

int AfxMessageBox(LPCSTR text, UINT type, UINT)
{
    // For example, MB_OKCANCEL with no icon bit gains MB_ICONEXCLAMATION, while MB_YESNO stays
    // without an icon.
    if ((type & MB_ICONMASK) == 0) {
        const UINT buttons = type & MB_TYPEMASK;
        if (buttons == MB_OK || buttons == MB_OKCANCEL)
            type |= MB_ICONEXCLAMATION;
    }
    // The active modal dialog owns the box; with none, the main window does, and with neither the
    // box has no owner.
    HWND owner = mfc::ActiveModalWindow();
    if (!owner) {
        if (CWnd *main = AfxGetMainWnd())
            owner = main->m_hWnd;
    }
    return ::MessageBoxA(owner, text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId)
{
    CString text;
    text.LoadString(promptId);
    // The default help id of -1 stands for the prompt id itself.
    return AfxMessageBox(text, type, helpId == static_cast<UINT>(-1) ? promptId : helpId);
}

void AfxWinInit(const char *modulePath)
{
    CWinApp *app = AfxGetApp();
    if (!app)
        return;
    std::string path = modulePath ? modulePath : "";
    // For example, "/opt/app/Tool.bin" gives file "Tool.bin", base "Tool" and help path
    // "/opt/app/Tool.HLP"; a path with no slash has no directory part.
    const size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    std::string base = dot == std::string::npos ? file : file.substr(0, dot);
    // The name is replaced when unset or when it still points into m_appName; a name pointed at
    // other storage is kept.
    if (!app->m_pszAppName || app->m_pszAppName == app->m_appName.c_str()) {
        app->m_appName = base;
        app->m_pszAppName = app->m_appName.c_str();
    }
    app->m_exeName = base;
    app->m_pszExeName = app->m_exeName.c_str();
    // The help file sits beside the program, named like it with ".HLP".
    const std::string stem = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + base;
    app->m_helpPath = stem + ".HLP";
    app->m_pszHelpFilePath = app->m_helpPath.c_str();
}

int AfxWinMain(int argc, char **argv)
{
    mfc::PrepareToolkit();
    // PrepareToolkit runs before the QApplication exists and InitFramework after it.
    QApplication application(argc, argv);
    mfc::InitFramework();
    AfxWinInit(QCoreApplication::applicationFilePath().toUtf8().constData());

    CWinApp *app = AfxGetApp();
    if (!app)
        return 1;
    int code = 0;
    // InitInstance runs only when InitApplication succeeds. ExitInstance runs on both paths and
    // its value is the exit code; Run's own return value is dropped.
    if (!app->InitApplication() || !app->InitInstance()) {
        code = app->ExitInstance();
    } else {
        app->Run();
        code = app->ExitInstance();
    }
    // Runs while the QApplication still exists; it is destroyed on return.
    mfc::ShutdownFramework();
    return code;
}
