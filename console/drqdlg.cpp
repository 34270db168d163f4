/*
 * Sets up and paints the full edition's main dialog. OnInitDialog runs once the base class has
 * attached the member controls through DoDataExchange. It then adds the About item to the system
 * menu, loads the icons, resets the counters and flags, reads the language and the wavelength list
 * from DRQ.ini beside the program, and starts the live-reading timer. OnSysCommand opens the About
 * box for that menu item, and OnPaint and OnQueryDragIcon show the application icon while the
 * window is minimised.
 */
#include "console/drqdlg.h"

#include "console/aboutdlg.h"
#include "resources/resource.h"
#include "win32/profile.h"

#include <cstdio>

BEGIN_MESSAGE_MAP(CDRQDlg, CDialog)
    ON_MESSAGE(WM_SERIAL_BYTE, &CDRQDlg::OnSerialByte)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_CBN_DROPDOWN(IDC_COMBO_PORT, &CDRQDlg::OnPortListDropDown)
    ON_BN_CLICKED(IDC_BTN_PORT, &CDRQDlg::OnOpenClosePort)
    ON_BN_CLICKED(IDC_BTN_CONNECT, &CDRQDlg::OnConnect)
    ON_BN_CLICKED(IDC_BTN_DISCONNECT, &CDRQDlg::OnDisconnect)
    ON_BN_CLICKED(IDC_BTN_DOWNLOAD, &CDRQDlg::OnDownload)
    ON_BN_CLICKED(IDC_BTN_SAVE, &CDRQDlg::OnSaveOrPrint)
    ON_CBN_CLOSEUP(IDC_COMBO_LANGUAGE, &CDRQDlg::OnLanguageCloseUp)
    ON_BN_CLICKED(IDC_BTN_TIME_SET, &CDRQDlg::OnTimeSet)
    ON_BN_CLICKED(IDC_BTN_CALIBRATE, &CDRQDlg::OnPowerCalibrate)
    ON_BN_CLICKED(IDC_BTN_FACTORY_RESET, &CDRQDlg::OnFactoryReset)
    ON_BN_CLICKED(IDC_BTN_DELETE, &CDRQDlg::OnDeleteSelected)
    ON_BN_CLICKED(IDC_BTN_DELETE_ALL, &CDRQDlg::OnDeleteAll)
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_BTN_WAVE, &CDRQDlg::OnWaveChange)
END_MESSAGE_MAP()

CDRQDlg::CDRQDlg(CWnd *parent) : CDialog(IDD_MAIN_DIALOG, parent)
{
    // m_hIcon must be ready before OnInitDialog, which sets it as the window icon; the remaining
    // state is reset there.
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
    m_portCount = 0;
    m_prevPortCount = 0;
    m_inFrame = 0;
}

// The members go in reverse order of declaration, the serial link last: it
// ends a running worker once the window is already gone.
CDRQDlg::~CDRQDlg() = default;

// Attaches each member control to its dialog item by ID; the base OnInitDialog runs this, so the
// members are usable only after it.
void CDRQDlg::DoDataExchange(CDataExchange *dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_COMBO_LANGUAGE, m_comboLanguage);
    DDX_Control(dx, IDC_ICON_LINK, m_linkIcon);
    DDX_Control(dx, IDC_LIST_RECORDS, m_list);
    DDX_Control(dx, IDC_COMBO_PORT, m_comboPort);
    DDX_Control(dx, IDC_ICON_PORT, m_portIcon);
    DDX_Control(dx, IDC_COMBO_WAVE, m_comboWave);
}

CString CDRQDlg::SettingsPath() const
{
    // The program's directory: the help-file path (the program file's path
    // with another extension) up to its last separator.
    CString directory = AfxGetApp()->m_pszHelpFilePath;
    // E.g. "/opt/drq/DRQ.hlp" keeps "/opt/drq", giving "/opt/drq/DRQ.ini".
    directory = directory.Left(directory.ReverseFind('/'));
    CString path;
    path.Format("%s/DRQ.ini", static_cast<const char *>(directory));
    return path;
}

BOOL CDRQDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The About item at the end of the system menu.
    CMenu *pSysMenu = GetSystemMenu(FALSE);
    // The About item is added only when both the system menu and its string resource exist.
    if (pSysMenu != nullptr) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_hIconPortOpen = AfxGetApp()->LoadIcon(IDI_PORT_OPEN);
    m_hIconPortClosed = AfxGetApp()->LoadIcon(IDI_PORT_CLOSED);
    m_hIconLinked = AfxGetApp()->LoadIcon(IDI_LINKED);
    m_hIconUnlinked = AfxGetApp()->LoadIcon(IDI_UNLINKED);

    m_portIcon.SetIcon(m_hIconPortClosed);
    m_linkIcon.SetIcon(m_hIconUnlinked);

    // Port closed, nothing received, no records and no port chosen (-1).
    m_portToggle = 0;
    m_portOpen = 0;
    m_rxCount = 0;
    m_recordCount = 0;
    m_selectedPort = -1;

    m_comboLanguage.ResetContent();
    m_comboLanguage.AddString("中文");
    m_comboLanguage.AddString("ENGLISH");
    m_comboLanguage.AddString("ITALIANO");

    const CString path = SettingsPath();
    // A missing key or file gives 0, and only the low byte is kept, so 300 becomes 44; the value
    // must be set before ApplyLanguage reads it.
    m_language = static_cast<signed char>(GetPrivateProfileIntA("Section", "Language", 0, path) & 0xFF);

    ApplyLanguage();

    // Buttons 0 to 3 are the items IDC_BTN_DOWNLOAD to IDC_BTN_DOWNLOAD+3, paired in order with
    // these icons, so those IDs must stay consecutive.
    static const int kButtonIcons[4] = {IDI_DOWNLOAD, IDI_DELETE, IDI_DELETE_ALL, IDI_SAVE};
    for (int k = 0; k < 4; ++k) {
        m_btn[k].SubclassDlgItem(IDC_BTN_DOWNLOAD + k, this);
        m_btn[k].SetIcon(static_cast<HICON>(
            LoadImage(AfxGetInstanceHandle(), MAKEINTRESOURCE(kButtonIcons[k]), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR)));
        m_btn[k].SetFlat(FALSE);
    }

    // Zeroed first, so the slots after the first missing key stay 0.
    for (int &wave : m_waves)
        wave = 0;
    // Reading stops at the first zero or missing key: wave1=405, wave2=532 and no wave3 give the
    // entries "405 nm" and "532 nm".
    for (int i = 1; i <= 220; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "wave%d", i);
        m_waves[i - 1] = static_cast<int>(GetPrivateProfileIntA("Section", key, 0, path));
        if (m_waves[i - 1] == 0)
            break;
        char entry[32];
        std::snprintf(entry, sizeof entry, "%d nm", m_waves[i - 1]);
        m_comboWave.AddString(entry);
    }
    // Selects the first wavelength; with no entries nothing is selected.
    m_comboWave.SetCurSel(0);

    SetTimer(LIVE_TIMER_ID, LIVE_TIMER_INTERVAL_MS, nullptr);

    m_connected = 0;
    m_deviceWave = 0;

    return TRUE;
}

void CDRQDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // The system uses the low four bits of a system command, so they are masked off before the
    // comparison.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CDRQDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        // Centres the icon; e.g. a 40-wide client area and a 32-wide icon give x = (40 - 32 + 1) /
        // 2 = 4.
        const int x = (rect.Width() - cxIcon + 1) / 2;
        const int y = (rect.Height() - cyIcon + 1) / 2;

        dc.DrawIcon(x, y, m_hIcon);
    } else {
        CDialog::OnPaint();
    }
}

// The cursor shown while the minimised window is dragged.
HCURSOR CDRQDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

// Handlers whose substance comes with the port, command, receiver, language,
// live-reading and report code.
LRESULT CDRQDlg::OnSerialByte(WPARAM, LPARAM) { return 0; }
void CDRQDlg::OnPortListDropDown() {}
void CDRQDlg::OnOpenClosePort() {}
void CDRQDlg::OnConnect() {}
void CDRQDlg::OnDisconnect() {}
void CDRQDlg::OnDownload() {}
void CDRQDlg::OnSaveOrPrint() {}
void CDRQDlg::OnLanguageCloseUp() {}
void CDRQDlg::OnTimeSet() {}
void CDRQDlg::OnPowerCalibrate() {}
void CDRQDlg::OnFactoryReset() {}
void CDRQDlg::OnDeleteSelected() {}
void CDRQDlg::OnDeleteAll() {}
void CDRQDlg::OnTimer(UINT_PTR nIDEvent) { CDialog::OnTimer(nIDEvent); }
void CDRQDlg::OnWaveChange() {}
void CDRQDlg::ApplyLanguage() {}
