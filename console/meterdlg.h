// The main dialog both editions share: the serial link, the port list, the
// requests to the meter, the reply receiver, the record list, the languages
// and the report, with the sixteen message-map entries both editions have.
// Each edition's CDRQDlg derives from it, adds what only it has, overrides
// the virtual hooks below where it behaves differently and names its own
// texts through an Edition.
#pragma once

#include "buttonst/buttonst.h"
#include "console/edition.h"
#include "console/editlistctrl.h"
#include "mfc/afxwin.h"
#include "serial/serialport.h"

#include <string>

class CMeterDlg : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    CMeterDlg(const Edition &edition, CWnd *parent);
    ~CMeterDlg() override;

protected:
    void DoDataExchange(CDataExchange *dx) override;

    // The first steps of OnInitDialog, the same in both editions: system
    // menu, window and status icons, start values and the language list.
    void InitDialogCommon();
    // The four image buttons of the download, delete, delete-all and save
    // buttons.
    void AttachImageButtons();

    // --- system menu, painting (aboutdlg / meterdlg.cpp) ---
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();

    // --- port list and port button (meterdlg_ports.cpp) ---
    void EnumerateComPorts();
    // Enumerates the ports and refills the port list unless it already
    // shows the names of the table, in their order.
    void RefreshPortList();
    bool PortListShowsTable() const;
    // Hook: the reference edition closes an open port first.
    afx_msg virtual void OnPortListDropDown();
    afx_msg void OnOpenClosePort();
    // The port button's open caption and the dark lamp; m_portOpen = 0.
    void ShowPortClosed();
    // The link has let go of a device that went away (WM_SERIAL_DEVICE_LOST):
    // the port shows closed and the next click opens it again.
    afx_msg LRESULT OnSerialDeviceLost(WPARAM wParam, LPARAM lParam);

    // --- requests (meterdlg_requests.cpp) ---
    // The port-open guard: TRUE when the link holds a device; otherwise shows
    // `text` in the current language and returns FALSE.
    BOOL PortOpenGuard(const LanguageText &text);
    afx_msg void OnConnect();
    // Hook: the full edition also stops its live-reading poll.
    afx_msg virtual void OnDisconnect();
    afx_msg void OnDownload();
    afx_msg void OnDeleteSelected();
    afx_msg void OnDeleteAll();
    afx_msg void OnFactoryReset();
    afx_msg void OnTimeSet();
    afx_msg void OnPowerCalibrate();

    // --- reply receiver (meterdlg_receiver.cpp) ---
    afx_msg LRESULT OnSerialByte(WPARAM wParam, LPARAM lParam);
    // Acts on the complete frame in m_rxBuf.
    void DispatchFrame();
    // Forgets a frame cut short, so that the next bytes start afresh.
    void DiscardPartialFrame();
    // What the editions decide for themselves about a complete frame in
    // m_rxBuf: whether a connect acknowledgement counts, what follows it once
    // its box has closed and the link icon shows the link, what a
    // live-reading reply does, and the record list's wavelength cell.
    virtual bool IsValidConnectAcknowledgement() const = 0;
    virtual void MarkConnected() {}
    virtual void ShowLiveReading() {}
    virtual std::string RecordWavelengthText(int waveIndex) const = 0;

    // --- languages (meterdlg_language.cpp) ---
    void ApplyLanguage();
    afx_msg void OnLanguageCloseUp();
    // Writes m_language to the edition's settings file.
    virtual void SaveLanguage() = 0;

    // --- report (meterdlg_report.cpp) ---
    afx_msg void OnSaveOrPrint();

public:
    const Edition &m_edition;

    int m_portCount;
    int m_prevPortCount;
    char m_portNames[20][30];
    CSerialPort m_port;
    HICON m_hIconPortOpen;
    HICON m_hIconPortClosed;
    HICON m_hIconLinked;
    HICON m_hIconUnlinked;
    BYTE m_portToggle;
    signed char m_language;
    BYTE m_portOpen;
    BYTE m_inFrame;
    int m_rxCount;
    int m_recordCount;
    int m_rxBuf[40];
    float m_reference;
    CButtonST m_btn[20];
    int m_selectedPort;
    CComboBox m_comboLanguage;
    CStatic m_linkIcon;
    CEditListCtrl m_list;
    CComboBox m_comboPort;
    CStatic m_portIcon;
    HICON m_hIcon;
};
