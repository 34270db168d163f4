// The port list and the open/close button.
#include "console/meterdlg.h"

#include "resources/resource.h"
#include "win32/error.h"
#include "win32/registry.h"

#include <cstring>

void CMeterDlg::EnumerateComPorts()
{
    constexpr int kSlots = static_cast<int>(sizeof m_portNames / sizeof m_portNames[0]);
    constexpr DWORD kSlotSize = sizeof m_portNames[0];

    int count = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Hardware\\DeviceMap\\SerialComm", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        // The table takes the first names that fit a slot whole. A longer
        // name is passed over rather than cut, since a cut name would open
        // another port; so is a value that cannot be read, which would leave
        // its slot without a name.
        for (DWORD index = 0; count < kSlots; ++index) {
            char valueName[256];
            DWORD valueNameLength = sizeof valueName;
            char data[kSlotSize];
            DWORD dataLength = kSlotSize;
            const LONG result = RegEnumValueA(key, index, valueName, &valueNameLength, nullptr, nullptr,
                                              reinterpret_cast<BYTE *>(data), &dataLength);
            if (result == ERROR_NO_MORE_ITEMS)
                break;
            if (result != ERROR_SUCCESS)
                continue;
            // Registry text need not carry its terminator.
            const size_t length = strnlen(data, dataLength);
            if (length >= kSlotSize)
                continue;
            std::memset(m_portNames[count], 0, kSlotSize);
            std::memcpy(m_portNames[count], data, length);
            ++count;
        }
        RegCloseKey(key);
    }
    m_portCount = count;
}

bool CMeterDlg::PortListShowsTable() const
{
    if (m_comboPort.GetCount() != m_portCount)
        return false;
    for (int i = 0; i < m_portCount; ++i) {
        CString shown;
        m_comboPort.GetLBText(i, shown);
        if (std::strcmp(shown, m_portNames[i]) != 0)
            return false;
    }
    return true;
}

void CMeterDlg::RefreshPortList()
{
    EnumerateComPorts();
    // The button opens the port named in the table at the list's position:
    // a list that kept old names at those positions would open a port the
    // user never picked. Only an unchanged list keeps its entries and choice.
    if (PortListShowsTable())
        return;
    m_prevPortCount = m_portCount;
    m_comboPort.ResetContent();
    for (int i = 0; i < m_portCount; ++i)
        m_comboPort.AddString(m_portNames[i]);
}

void CMeterDlg::OnPortListDropDown() { RefreshPortList(); }

void CMeterDlg::OnOpenClosePort()
{
    const int sel = m_comboPort.GetCurSel();
    if (sel < 0) {
        if (const char *text = ForLanguage(m_edition.noPortSelected, m_language))
            AfxMessageBox(text, MB_OK);
        return;
    }
    m_selectedPort = sel;

    m_portToggle = m_portToggle == 0 ? 1 : 0;

    if (m_portToggle == 1) {
        // At most two digits are read: COM123 opens port 12.
        const signed char c3 = static_cast<signed char>(m_portNames[sel][3]);
        const signed char c4 = static_cast<signed char>(m_portNames[sel][4]);
        const int n = c4 > '/' ? (c3 - '0') * 10 + (c4 - '0') : c3 - '0';

        if (m_port.OpenPort(this, static_cast<UINT>(n), 9600, 'N', 8, 1, EV_RXCHAR | EV_RXFLAG, 512)) {
            // A frame that the last close cut short does not go on with the
            // bytes of this session.
            DiscardPartialFrame();
            m_port.StartWorker();
            if (const char *caption = ForLanguage(m_edition.portButtonClose, m_language))
                GetDlgItem(IDC_BTN_PORT)->SetWindowText(caption);
            m_portOpen = 1;
            m_portIcon.SetIcon(m_hIconPortOpen);
            if (m_edition.disablesPortListWhileOpen)
                m_comboPort.EnableWindow(FALSE);
        } else {
            if (m_edition.disablesPortListWhileOpen)
                m_comboPort.EnableWindow(TRUE);
            if (const char *text = ForLanguage(m_edition.portCannotOpen, m_language))
                AfxMessageBox(text, MB_OK);
        }
    } else {
        if (m_edition.disablesPortListWhileOpen)
            m_comboPort.EnableWindow(TRUE);
        m_port.RequestClose();
        ShowPortClosed();
    }
}

void CMeterDlg::ShowPortClosed()
{
    if (const char *caption = ForLanguage(m_edition.portButtonOpen, m_language))
        GetDlgItem(IDC_BTN_PORT)->SetWindowText(caption);
    m_portIcon.SetIcon(m_hIconPortClosed);
    m_portOpen = 0;
}

LRESULT CMeterDlg::OnSerialDeviceLost(WPARAM, LPARAM)
{
    // A port that the user closed meanwhile already shows so (and may be
    // on its way to open again).
    if (m_portOpen == 0)
        return 0;
    // As after a close by the button: the next click opens the port again.
    m_portToggle = 0;
    if (m_edition.disablesPortListWhileOpen)
        m_comboPort.EnableWindow(TRUE);
    ShowPortClosed();
    return 0;
}
