// The requests to the meter: one frame per button, behind the port-open guard.
#include "console/meterdlg.h"

#include "console/protocol.h"
#include "resources/resource.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr const char *kConnectFrame = "aa cc 01 00 00 00 00 00 00 bb";
constexpr const char *kDisconnectFrame = "aa cc 02 00 00 00 00 00 00 bb";
constexpr const char *kDownloadFrame = "aa cc 03 00 00 00 00 00 00 bb";
constexpr const char *kFactoryResetFrame = "aa cc 06 00 00 00 00 00 00 bb";
constexpr const char *kDeleteAllFrame = "aa cc 0a 00 00 00 00 00 00 bb";

constexpr int kFrameTextBufferSize = 512;

void QueueFrameText(CSerialPort &port, const char *text)
{
    BYTE frame[kFrameTextBufferSize];
    const int count = HexTextToBytes(text, frame);
    port.QueueWrite(frame, count);
}

// strtoul in base 10 as the meter's clock fields were always read: with an
// unsigned long of 32 bits. A value beyond that range reads as 4294967295,
// and a minus sign negates modulo 2^32, whatever the width of this
// platform's unsigned long.
uint32_t StrToUL32(const char *text)
{
    errno = 0;
    char *end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text)
        return 0;
    if (errno == ERANGE)
        return UINT32_MAX;
    const char *sign = text;
    while (std::isspace(static_cast<unsigned char>(*sign)))
        ++sign;
    const bool negative = *sign == '-';
    const unsigned long magnitude = negative ? 0ul - value : value;
    if (magnitude > UINT32_MAX)
        return UINT32_MAX;
    return negative ? 0u - static_cast<uint32_t>(magnitude) : static_cast<uint32_t>(magnitude);
}

// The confirmation of a request that cannot be undone: true when the user
// answered OK. A language code without a text asks nothing and is no OK.
bool Confirmed(CWnd &dialog, const LanguageText &question, const LanguageText &caption, int language)
{
    const char *text = ForLanguage(question, language);
    if (!text)
        return false;
    return dialog.MessageBox(text, ForLanguage(caption, language), MB_OKCANCEL) == IDOK;
}

} // namespace

BOOL CMeterDlg::PortOpenGuard(const LanguageText &text)
{
    if (m_port.m_hPort != nullptr)
        return TRUE;
    if (const char *message = ForLanguage(text, m_language))
        AfxMessageBox(message, MB_OK, 0);
    return FALSE;
}

void CMeterDlg::OnConnect()
{
    if (!PortOpenGuard(m_edition.connectionGuard))
        return;
    QueueFrameText(m_port, kConnectFrame);
}

void CMeterDlg::OnDisconnect()
{
    if (!PortOpenGuard(m_edition.connectionGuard))
        return;
    QueueFrameText(m_port, kDisconnectFrame);
}

void CMeterDlg::OnDownload()
{
    if (!PortOpenGuard(m_edition.connectionGuard))
        return;
    BYTE frame[kFrameTextBufferSize];
    const int count = HexTextToBytes(kDownloadFrame, frame);
    m_list.DeleteAllItems();
    m_recordCount = 0;
    m_port.QueueWrite(frame, count);
}

void CMeterDlg::OnDeleteSelected()
{
    if (m_recordCount <= 0)
        return;
    POSITION position = m_list.GetFirstSelectedItemPosition();
    if (position == nullptr)
        return;
    const int n = m_list.GetNextSelectedItem(position) + 1;

    // clang-format off
    const BYTE frame[REQUEST_FRAME_LENGTH] = {
        FRAME_START, REQUEST_TAG, CMD_DELETE_ONE, static_cast<BYTE>(n >> 8), static_cast<BYTE>(n), 0, 0, 0, 0,
        FRAME_END};
    // clang-format on
    if (!PortOpenGuard(kPortNotOpenText))
        return;
    m_port.QueueWrite(frame, REQUEST_FRAME_LENGTH);
}

void CMeterDlg::OnDeleteAll()
{
    if (!Confirmed(*this, kConfirmDeleteAllText, m_edition.deleteAllCaption, m_language))
        return;
    if (!PortOpenGuard(kPortNotOpenText))
        return;
    QueueFrameText(m_port, kDeleteAllFrame);
}

void CMeterDlg::OnFactoryReset()
{
    if (!Confirmed(*this, kConfirmFactoryResetText, kCaptionVXL, m_language))
        return;
    if (!PortOpenGuard(kPortNotOpenText))
        return;
    QueueFrameText(m_port, kFactoryResetFrame);
}

void CMeterDlg::OnTimeSet()
{
    static const int kClockEdits[5] = {IDC_EDIT_YEAR, IDC_EDIT_MONTH, IDC_EDIT_DAY, IDC_EDIT_HOUR, IDC_EDIT_MINUTE};

    BYTE frame[REQUEST_FRAME_LENGTH] = {FRAME_START, REQUEST_TAG, CMD_SET_TIME};
    for (int k = 0; k < 5; ++k) {
        CString text;
        GetDlgItem(kClockEdits[k])->GetWindowText(text);
        frame[3 + k] = static_cast<BYTE>(StrToUL32(text) & 0xFF);
    }
    frame[8] = 0;
    frame[9] = FRAME_END;
    if (!PortOpenGuard(kPortNotOpenText))
        return;
    m_port.QueueWrite(frame, REQUEST_FRAME_LENGTH);
}

void CMeterDlg::OnPowerCalibrate()
{
    BYTE frame[REQUEST_FRAME_LENGTH] = {FRAME_START, REQUEST_TAG, CMD_CALIBRATE};
    CString text;
    GetDlgItem(IDC_EDIT_CAL_POWER)->GetWindowText(text);
    // To the nearest float; beyond the float range an infinity.
    const float dBm = static_cast<float>(std::atof(text));
    FloatToBytes(dBm, &frame[3]);
    frame[7] = 0;
    frame[8] = 0;
    frame[9] = FRAME_END;
    if (!PortOpenGuard(kPortNotOpenText))
        return;
    m_port.QueueWrite(frame, REQUEST_FRAME_LENGTH);
}
