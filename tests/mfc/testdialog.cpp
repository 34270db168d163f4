/*
 * Builds the tests' resources and CTestDlg's handlers: one dialog template holding a control of
 * each class the programs use, a menu string and two icons, registered together by
 * UseTestResources. CTestDlg names template IDD_TEST, attaches combo and list to its controls
 * during data exchange, and appends the string to the system menu on init. Each handler writes
 * what reached it into the dialog's public fields, which the tests read back, and the combo's
 * drop-down handler refills the list each time it opens.
 */
#include "testdialog.h"

#include "mfc/resources.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Sizes are in dialog units: 300 x 200 at the origin, drawn in the System face at 10 points and
// weight 700, which sets the grid the look tests measure.
const mfc::DialogTemplate kTestDialog{
    IDD_TEST,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
    WS_EX_APPWINDOW,
    0,
    0,
    300,
    200,
    "Test Dialog",
    "System",
    10,
    700,
    134,
    {
        {IDOK, "Button", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 240, 170, 50, 20, "完成"},
        {IDC_T_EDIT, "Edit", kChild | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 10, 10, 80, 14, ""},
        {IDC_T_PRESS, "Button", kChild | BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP, 20, 40, 40, 24, "Press"},
        {IDC_T_COMBO, "ComboBox", kChild | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 100, 10, 60, 70, ""},
        {IDC_T_GROUP, "Button", kChild | BS_GROUPBOX, 10, 30, 80, 40, "组"},
        {IDC_T_LABEL, "Static", kChild | SS_RIGHT | WS_GROUP, 100, 40, 60, 8, "标签"},
        {IDC_T_MULTI, "Edit",
         kChild | ES_MULTILINE | ES_READONLY | ES_WANTRETURN | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 170, 10, 60, 40,
         ""},
        {IDC_T_ICON, "Static", kChild | SS_ICON, 240, 10, 20, 20, "#128"},
        {IDC_T_LIST, "SysListView32", kChild | LVS_REPORT | WS_BORDER | WS_TABSTOP, 10, 80, 200, 80, ""},
        {IDC_T_NOTAB, "Edit", kChild | ES_LEFT | WS_BORDER, 170, 60, 60, 14, ""},
        {IDC_T_THROW, "Button", kChild | BS_PUSHBUTTON | WS_TABSTOP, 240, 60, 50, 20, "Throw"},
        {IDC_T_CENTRED, "Static", kChild | SS_LEFT | SS_CENTERIMAGE | WS_GROUP, 240, 90, 50, 25, "中"},
    },
};

// The one string is the text OnInitDialog appends to the system menu; its &T is the key the system
// menu test presses.
const mfc::ResourceSet kTestResources{
    {&kTestDialog},
    {{IDS_T_ITEM, "Test item(&T)..."}},
    {
        {IDI_T_APP, ":/vxl/icons/128.png", 48, 48},
        {IDI_T_SMALL, ":/vxl/icons/131.png", 32, 32},
    },
    nullptr,
};

} // namespace

void UseTestResources() { mfc::RegisterResources(&kTestResources); }

BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
    ON_BN_CLICKED(IDC_T_PRESS, &CTestDlg::OnPress)
    ON_CBN_DROPDOWN(IDC_T_COMBO, &CTestDlg::OnDropDown)
    ON_CBN_CLOSEUP(IDC_T_COMBO, &CTestDlg::OnCloseUp)
    ON_BN_CLICKED(IDC_T_THROW, &CTestDlg::OnThrow)
    ON_WM_TIMER()
    ON_WM_SYSCOMMAND()
    ON_MESSAGE(WM_T_USER, &CTestDlg::OnUser)
END_MESSAGE_MAP()

void CTestDlg::DoDataExchange(CDataExchange *dx)
{
    CDialog::DoDataExchange(dx);
    ++exchanges;
    // Attaching combo and list here lets their methods act on the widgets built from the template.
    DDX_Control(dx, IDC_T_COMBO, combo);
    DDX_Control(dx, IDC_T_LIST, list);
}

BOOL CTestDlg::OnInitDialog()
{
    // The base runs first, so the controls exist and are attached before the menu is changed and
    // onInit runs.
    CDialog::OnInitDialog();
    if (CMenu *menu = GetSystemMenu(FALSE)) {
        CString text;
        text.LoadString(IDS_T_ITEM);
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, IDM_T_ITEM, text);
    }
    if (onInit)
        onInit();
    // TRUE lets the framework choose the first focus itself, which the look test expects to be OK.
    return TRUE;
}

void CTestDlg::OnPress()
{
    events.push_back("press");
    if (onPress)
        onPress();
}

void CTestDlg::OnDropDown()
{
    // The list is refilled before it shows, as the port list is.
    dropDownSelections.push_back(combo.GetCurSel());
    // The selection is read before ResetContent clears it; on the first drop-down the combo is
    // still empty.
    combo.ResetContent();
    combo.AddString("one");
    combo.AddString("two");
    combo.AddString("三");
}

void CTestDlg::OnCloseUp() { closeUpSelection = combo.GetCurSel(); }

void CTestDlg::OnThrow()
{
    events.push_back("throw");
    // Thrown by pointer, as MFC exceptions are; the messaging test expects the framework to show
    // its text in a box and go on.
    throw new CSimpleException("Something failed.");
}

void CTestDlg::OnTimer(UINT_PTR id)
{
    ++timerTicks;
    if (onTimer)
        onTimer();
    CDialog::OnTimer(id);
}

void CTestDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    sysCommands.push_back(id);
    // Passing each command on to the base is what makes SC_MINIMIZE minimise and SC_CLOSE end the
    // dialog.
    CDialog::OnSysCommand(id, lParam);
}

LRESULT CTestDlg::OnUser(WPARAM wParam, LPARAM)
{
    userMessages.push_back(wParam);
    // A send of 7 returns 8.
    return static_cast<LRESULT>(wParam) + 1;
}
