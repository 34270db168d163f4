#include "refedition/drqdlg.h"

#include "console/drq.h"
#include "console/protocol.h"
#include "refedition/texts.h"
#include "resources/resource.h"
#include "win32/module.h"
#include "win32/profile.h"

#include <cstdio>
#include <vector>

const Edition kReferenceEdition = {
    .noPortSelected = kRefNoPortSelectedText,
    .portCannotOpen = kRefPortCannotOpenText,
    .portButtonClose = kRefPortButtonCloseText,
    .portButtonOpen = kRefPortButtonOpenText,
    .disablesPortListWhileOpen = false, // the port list stays usable while the port is open
    .connectionGuard = kRefConnectionGuardText,
    .deleteAllCaption = kRefDeleteAllCaption,
    .acknowledgements = kRefAcknowledgements,
    .disconnectButton = kRefDisconnectButtonText,
    .chineseDateTimeWidth = 130,
    .reportNoData = kRefReportNoDataText,
    .reportInitFailed = kRefReportInitFailedText,
    .reportCannotStart = kRefReportCannotStartText,
};

// No entries of its own: the reference edition handles exactly the messages
// both editions share (CMeterDlg's map).
BEGIN_MESSAGE_MAP(CDRQDlg, CMeterDlg)
END_MESSAGE_MAP()

void CDRQApp::RunMainDialog()
{
    CDRQDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
}

CDRQDlg::CDRQDlg(CWnd *parent) : CMeterDlg(kReferenceEdition, parent) {}

CDRQDlg::~CDRQDlg() = default;

void CDRQDlg::DoDataExchange(CDataExchange *dx) { CMeterDlg::DoDataExchange(dx); }

CString CDRQDlg::SettingsPath()
{
    char directory[256];
    std::vector<char> deeper;
    const char *current = directory;
    DWORD length = GetCurrentDirectoryA(sizeof directory, directory);
    // A directory too deep for the buffer still keeps its own settings: read
    // it again into a buffer of the size asked for (it may have changed in
    // between, hence the loop).
    while (length >= sizeof directory && length > deeper.size()) {
        deeper.resize(length);
        length = GetCurrentDirectoryA(static_cast<DWORD>(deeper.size()), deeper.data());
        current = deeper.data();
    }
    if (length == 0)
        current = "."; // the current directory is gone: the file cannot be found there anyway
    CString path;
    path.Format("%s/VXL.ini", current);
    return path;
}

BOOL CDRQDlg::OnInitDialog()
{
    InitDialogCommon();

    const CString path = SettingsPath();
    char item[80];
    GetPrivateProfileStringA("Section1", "Item", "", item, sizeof item, path);
    // The first character is the digit of the language. Without a value
    // (no file, no key, an empty one) the program starts in English.
    m_language = item[0] != '\0' ? static_cast<signed char>(static_cast<BYTE>(item[0]) - '0') : 0;

    ApplyLanguage();

    AttachImageButtons();

    return TRUE;
}

// A drop-down closes an open port first, so the list always shows the ports
// while none of them is held.
void CDRQDlg::OnPortListDropDown()
{
    if (m_port.m_hPort != nullptr) {
        m_portToggle = 0;
        m_port.RequestClose();
    }

    RefreshPortList();

    ShowPortClosed();
}

// Any connect acknowledgement counts: its code alone is looked at.
bool CDRQDlg::IsValidConnectAcknowledgement() const { return true; }

std::string CDRQDlg::RecordWavelengthText(int waveIndex) const
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", WaveAt(WAVE_TABLE_REF, 8, waveIndex));
    return text;
}

void CDRQDlg::SaveLanguage()
{
    char text[8];
    std::snprintf(text, sizeof text, "%d", m_language);
    WritePrivateProfileStringA("Section1", "Item", text, SettingsPath());
}
