/*
 * The dialog's shared setup and window chrome: the message map both editions inherit,
 * construction, control binding, the first init steps, the image buttons, the system menu's About
 * item and the icon drawn while the window is minimized. InitDialogCommon must run before any
 * control member is used, because the base OnInitDialog it calls is what runs DoDataExchange and
 * attaches those members to their dialog controls.
 */
#include "console/meterdlg.h"

#include "console/aboutdlg.h"
#include "resources/resource.h"

// The entries both editions have, in their order. A handler an edition
// changes is a virtual hook, so these entries reach the edition's version;
// an edition's own map holds only the messages that edition alone handles.
BEGIN_MESSAGE_MAP(CMeterDlg, CDialog)
    ON_MESSAGE(WM_SERIAL_BYTE, &CMeterDlg::OnSerialByte)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_CBN_DROPDOWN(IDC_COMBO_PORT, &CMeterDlg::OnPortListDropDown)
    ON_BN_CLICKED(IDC_BTN_PORT, &CMeterDlg::OnOpenClosePort)
    ON_BN_CLICKED(IDC_BTN_CONNECT, &CMeterDlg::OnConnect)
    ON_BN_CLICKED(IDC_BTN_DISCONNECT, &CMeterDlg::OnDisconnect)
    ON_BN_CLICKED(IDC_BTN_DOWNLOAD, &CMeterDlg::OnDownload)
    ON_BN_CLICKED(IDC_BTN_SAVE, &CMeterDlg::OnSaveOrPrint)
    ON_CBN_CLOSEUP(IDC_COMBO_LANGUAGE, &CMeterDlg::OnLanguageCloseUp)
    ON_BN_CLICKED(IDC_BTN_TIME_SET, &CMeterDlg::OnTimeSet)
    ON_BN_CLICKED(IDC_BTN_CALIBRATE, &CMeterDlg::OnPowerCalibrate)
    ON_BN_CLICKED(IDC_BTN_FACTORY_RESET, &CMeterDlg::OnFactoryReset)
    ON_BN_CLICKED(IDC_BTN_DELETE, &CMeterDlg::OnDeleteSelected)
    ON_BN_CLICKED(IDC_BTN_DELETE_ALL, &CMeterDlg::OnDeleteAll)
    ON_MESSAGE(WM_SERIAL_DEVICE_LOST, &CMeterDlg::OnSerialDeviceLost)
END_MESSAGE_MAP()

CMeterDlg::CMeterDlg(const Edition &edition, CWnd *parent) : CDialog(IDD_MAIN_DIALOG, parent), m_edition(edition)
{
    // Loaded before the window exists, since InitDialogCommon, OnPaint and OnQueryDragIcon all use
    // this icon.
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
    m_portCount = 0;
    m_prevPortCount = 0;
    m_inFrame = 0;
}

// The members go in reverse order of declaration, the serial link last: it
// ends a running worker once the window is already gone.
CMeterDlg::~CMeterDlg() = default;

void CMeterDlg::DoDataExchange(CDataExchange *dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_COMBO_LANGUAGE, m_comboLanguage);
    DDX_Control(dx, IDC_ICON_LINK, m_linkIcon);
    DDX_Control(dx, IDC_LIST_RECORDS, m_list);
    DDX_Control(dx, IDC_COMBO_PORT, m_comboPort);
    DDX_Control(dx, IDC_ICON_PORT, m_portIcon);
}

void CMeterDlg::InitDialogCommon()
{
    // The base OnInitDialog runs DoDataExchange, so the icon and combo calls below only work after
    // this line.
    CDialog::OnInitDialog();

    // The About item at the end of the system menu.
    CMenu *pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu != nullptr) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUTBOX);
        // A resource string that fails to load or is empty adds neither the separator nor the
        // item.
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

    // Start state: toggle and lamp say closed, no frame bytes held, no records, no port picked.
    m_portToggle = 0;
    m_portOpen = 0;
    m_rxCount = 0;
    m_recordCount = 0;
    m_selectedPort = -1;

    m_comboLanguage.ResetContent();
    // These positions are not the language codes; OnLanguageCloseUp and ApplyLanguage translate
    // between them.
    m_comboLanguage.AddString("中文");
    m_comboLanguage.AddString("ENGLISH");
    m_comboLanguage.AddString("ITALIANO");
}

void CMeterDlg::AttachImageButtons()
{
    static const int kButtonIcons[4] = {IDI_DOWNLOAD, IDI_DELETE, IDI_DELETE_ALL, IDI_SAVE};
    for (int k = 0; k < 4; ++k) {
        // Relies on the four button IDs following IDC_BTN_DOWNLOAD consecutively in the same order
        // as kButtonIcons; only the first four of the twenty m_btn slots are used.
        m_btn[k].SubclassDlgItem(IDC_BTN_DOWNLOAD + k, this);
        m_btn[k].SetIcon(static_cast<HICON>(
            LoadImage(AfxGetInstanceHandle(), MAKEINTRESOURCE(kButtonIcons[k]), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR)));
        m_btn[k].SetFlat(FALSE);
    }
}

void CMeterDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of system command IDs itself, so they are masked off before
    // comparing.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CMeterDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        // Centres the icon: a client area 100 wide and a 32-pixel icon give x = (100 - 32 + 1) / 2
        // = 34.
        const int x = (rect.Width() - cxIcon + 1) / 2;
        const int y = (rect.Height() - cyIcon + 1) / 2;

        dc.DrawIcon(x, y, m_hIcon);
    } else {
        CDialog::OnPaint();
    }
}

// The cursor shown while the minimized window is dragged is the dialog's own icon.
HCURSOR CMeterDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
