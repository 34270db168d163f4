// The reply receiver: frames from the meter's bytes, and what each frame does.
#include "console/meterdlg.h"

#include "console/protocol.h"

#include <string>

LRESULT CMeterDlg::OnSerialByte(WPARAM wParam, LPARAM)
{
    CollectFrameByte(static_cast<BYTE>(wParam), m_inFrame, m_rxCount, m_rxBuf, [this](int) { DispatchFrame(); });
    return 0;
}

void CMeterDlg::DiscardPartialFrame() { ::DiscardPartialFrame(m_inFrame, m_rxCount); }

void CMeterDlg::DispatchFrame()
{
    if (m_rxBuf[1] == REPLY_TAG) {
        // What the dialog does with each reply, in the order the codes are
        // tested. A reply with a box acts only once the user has closed it:
        // the worker waits in this handler meanwhile, so no further byte can
        // overtake the box.
        struct Reply {
            BYTE code;
            bool (CMeterDlg::*accepts)() const; // null: every frame with the code
            bool box;
            void (*effect)(CMeterDlg &dlg); // null: the box alone
        };
        static const Reply kReplies[] = {
            {CMD_CONNECT, &CMeterDlg::IsValidConnectAcknowledgement, true,
             [](CMeterDlg &dlg) {
                 dlg.m_linkIcon.SetIcon(dlg.m_hIconLinked);
                 dlg.MarkConnected();
             }},
            {CMD_DISCONNECT, nullptr, true, [](CMeterDlg &dlg) { dlg.m_linkIcon.SetIcon(dlg.m_hIconUnlinked); }},
            {CMD_SET_TIME, nullptr, true, nullptr},
            {REPLY_RESET_DONE, nullptr, true, nullptr},
            // The meter renumbers its records after deleting one: load them all again.
            {CMD_DELETE_ONE, nullptr, false, [](CMeterDlg &dlg) { dlg.OnDownload(); }},
            {CMD_DELETE_ALL, nullptr, true,
             [](CMeterDlg &dlg) {
                 dlg.m_list.DeleteAllItems();
                 dlg.m_recordCount = 0;
             }},
            {CMD_LIVE_READING, nullptr, false, [](CMeterDlg &dlg) { dlg.ShowLiveReading(); }},
            {CMD_DOWNLOAD, nullptr, true, nullptr},
            {CMD_WAVE_SWITCH, nullptr, true, nullptr},
        };

        const BYTE code = static_cast<BYTE>(m_rxBuf[2]);
        for (const Reply &reply : kReplies) {
            if (reply.code != code)
                continue;
            if (reply.accepts && !(this->*reply.accepts)())
                return;
            if (reply.box) {
                // An edition without a box for the code, or a language code
                // that names no language, shows nothing; the effect still follows.
                if (const AcknowledgementText *ack = FindAcknowledgement(m_edition, code)) {
                    const char *text = ForLanguage(ack->text, m_language);
                    if (text)
                        MessageBox(text, ForLanguage(ack->caption, m_language), MB_OK);
                }
            }
            if (reply.effect)
                reply.effect(*this);
            return;
        }
        return;
    }

    // Anything else is a stored record.
    const StoredRecord record = DecodeStoredRecord(m_rxBuf);
    // Records are numbered from 1; a 0 can only come from a garbled frame,
    // and has no row of its own.
    if (record.number == 0)
        return;
    m_recordCount = record.number;
    m_reference = record.reference;
    const std::string wavelength = RecordWavelengthText(record.waveIndex);
    const std::string dateTime = FormatRecordDateTime(record);

    // A record whose number a row already shows (the meter sent it again,
    // say for a second download request while the first was still coming
    // in) takes that row over instead of adding a second one, wherever the
    // row is: after a gap in the numbers, records sit above the row their
    // number names. A new number is inserted where its number names; a list
    // holding fewer rows appends it, and the cells go to the row the
    // insertion made, so none of them is lost.
    const std::string number = FormatRecordNumber(record.number);
    int row = m_list.FindNumber(record.number);
    if (row < 0)
        row = m_list.InsertItem(record.number - 1, number.c_str(), 0);
    if (row < 0)
        return;
    const bool hasReference = record.referenceFlag != 0;
    m_list.SetItemText(row, 2, wavelength.c_str());
    m_list.SetItemText(row, 1, dateTime.c_str());
    m_list.SetItemText(row, 6, "");
    m_list.SetItemText(row, 4, FormatPowerCell(record.power).c_str());
    // Empty for a record without a reference, also where the row held one.
    m_list.SetItemText(row, 5, hasReference ? FormatRelativeCell(record.power, record.reference).c_str() : "");
    m_list.SetItemText(row, 3, hasReference ? FormatPowerCell(record.reference).c_str() : "");
}
