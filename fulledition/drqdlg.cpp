#include "fulledition/drqdlg.h"

#include "console/drq.h"
#include "console/protocol.h"
#include "resources/resource.h"
#include "win32/profile.h"

#include <cstdio>

const Edition kFullEdition = {
    .noPortSelected = kNoPortSelectedText,
    .portCannotOpen = kPortCannotOpenText,
    .portButtonClose = kPortButtonCloseText,
    .portButtonOpen = kPortButtonOpenText,
    .disablesPortListWhileOpen = true,
    .connectionGuard = kPortNotOpenText,
    .deleteAllCaption = kCaptionVXL,
    .acknowledgements = kAcknowledgements,
    .disconnectButton = ControlTextFor(IDC_BTN_DISCONNECT),
    .chineseDateTimeWidth = 100,
    .reportNoData = kReportNoDataText,
    .reportInitFailed = kReportInitFailedText,
    .reportCannotStart = kReportCannotStartText,
};

// The shared entries are CMeterDlg's; these are the full edition's own.
BEGIN_MESSAGE_MAP(CDRQDlg, CMeterDlg)
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_BTN_WAVE, &CDRQDlg::OnWaveChange)
END_MESSAGE_MAP()

void CDRQApp::RunMainDialog()
{
    CDRQDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
}

CDRQDlg::CDRQDlg(CWnd *parent) : CMeterDlg(kFullEdition, parent) {}

CDRQDlg::~CDRQDlg() = default;

void CDRQDlg::DoDataExchange(CDataExchange *dx)
{
    CMeterDlg::DoDataExchange(dx);
    DDX_Control(dx, IDC_COMBO_WAVE, m_comboWave);
}

CString CDRQDlg::SettingsPath() const
{
    // The program's directory: the help-file path (the program file's path
    // with another extension) up to its last separator.
    CString directory = AfxGetApp()->m_pszHelpFilePath;
    directory = directory.Left(directory.ReverseFind('/'));
    CString path;
    path.Format("%s/DRQ.ini", static_cast<const char *>(directory));
    return path;
}

BOOL CDRQDlg::OnInitDialog()
{
    InitDialogCommon();

    // The language and the 220 wavelength keys come from one reading of the
    // file, not one per key.
    const win32::ProfileReadBatch settingsReads;
    const CString path = SettingsPath();
    m_language = static_cast<signed char>(GetPrivateProfileIntA("Section", "Language", 0, path) & 0xFF);

    ApplyLanguage();

    AttachImageButtons();

    for (int &wave : m_waves)
        wave = 0;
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
    m_comboWave.SetCurSel(0);

    SetTimer(LIVE_TIMER_ID, LIVE_TIMER_INTERVAL_MS, nullptr);

    m_connected = 0;
    m_deviceWave = 0;

    return TRUE;
}

// Stops the live-reading poll on every click, also when the port turns out
// not to be open and nothing is sent.
void CDRQDlg::OnDisconnect()
{
    m_connected = 0;
    CMeterDlg::OnDisconnect();
}

void CDRQDlg::OnTimer(UINT_PTR nIDEvent)
{
    // The poll goes out without the port-open guard: a tick must never put up
    // a box, and a poll that cannot be written is simply lost.
    if (nIDEvent == LIVE_TIMER_ID && m_connected == 1) {
        static const char kLiveReadingRequest[] = "aa cc 72 00 00 00 00 00 00 bb";
        BYTE frame[sizeof kLiveReadingRequest / 2];
        HexTextToBytes(kLiveReadingRequest, frame);
        m_port.QueueWrite(frame, REQUEST_FRAME_LENGTH);
    }
    CDialog::OnTimer(nIDEvent);
}

void CDRQDlg::OnWaveChange()
{
    // No selection (CB_ERR) goes out as 0xFF.
    // clang-format off
    const BYTE frame[REQUEST_FRAME_LENGTH] = {
        FRAME_START, REQUEST_TAG, CMD_WAVE_SWITCH, static_cast<BYTE>(m_comboWave.GetCurSel()), 0, 0, 0, 0, 0,
        FRAME_END};
    // clang-format on
    if (PortOpenGuard(kPortNotOpenText))
        m_port.QueueWrite(frame, REQUEST_FRAME_LENGTH);
}

bool CDRQDlg::IsValidConnectAcknowledgement() const
{
    return m_rxBuf[3] == 1 && m_rxBuf[4] == 1 && m_rxBuf[5] == 1 && m_rxBuf[6] == 1;
}

void CDRQDlg::MarkConnected() { m_connected = 1; }

void CDRQDlg::ShowLiveReading()
{
    const LiveReading reading = DecodeLiveReading(m_rxBuf);
    const int wave = WaveAt(m_waves, static_cast<int>(std::size(m_waves)), reading.waveIndex);
    m_deviceWave = reading.waveIndex;
    GetDlgItem(IDC_EDIT_LIVE)->SetWindowText(FormatLiveReading(wave, reading.power, reading.reference).c_str());
}

std::string CDRQDlg::RecordWavelengthText(int waveIndex) const
{
    return FormatRecordWavelength(WaveAt(m_waves, static_cast<int>(std::size(m_waves)), waveIndex), waveIndex);
}

void CDRQDlg::SaveLanguage()
{
    char value[8];
    std::snprintf(value, sizeof value, "%d", m_language);
    WritePrivateProfileStringA("Section", "Language", value, SettingsPath());
}
