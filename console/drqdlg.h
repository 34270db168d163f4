// The full edition's main dialog: it holds all of the program's state and
// handles every message of the program.
#pragma once

#include "buttonst/buttonst.h"
#include "console/editlistctrl.h"
#include "serial/serialport.h"
#include "mfc/afxwin.h"

// The dialog's only timer: the live-reading poll.
constexpr UINT_PTR LIVE_TIMER_ID = 0;
// Two seconds between polls, once OnInitDialog has started the timer.
constexpr UINT LIVE_TIMER_INTERVAL_MS = 2000;

class CDRQDlg : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    explicit CDRQDlg(CWnd *parent = nullptr);
    ~CDRQDlg() override;

protected:
    void DoDataExchange(CDataExchange *dx) override;
    BOOL OnInitDialog() override;

    afx_msg LRESULT OnSerialByte(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnPortListDropDown();
    afx_msg void OnOpenClosePort();
    afx_msg void OnConnect();
    afx_msg void OnDisconnect();
    afx_msg void OnDownload();
    afx_msg void OnSaveOrPrint();
    afx_msg void OnLanguageCloseUp();
    afx_msg void OnTimeSet();
    afx_msg void OnPowerCalibrate();
    afx_msg void OnFactoryReset();
    afx_msg void OnDeleteSelected();
    afx_msg void OnDeleteAll();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnWaveChange();

    void ApplyLanguage();
    // The settings file "DRQ.ini" in the program's directory.
    CString SettingsPath() const;

public:
    int m_portCount;
    int m_prevPortCount;
    // Room for 20 names of at most 29 characters plus the terminator.
    char m_portNames[20][30];
    // Declared before the controls, so it is destroyed after them.
    CSerialPort m_port;
    HICON m_hIconPortOpen;
    HICON m_hIconPortClosed;
    HICON m_hIconLinked;
    HICON m_hIconUnlinked;
    BYTE m_portToggle;
    // The low byte of the settings file's Language value.
    signed char m_language;
    // One slot per key, wave1 to wave220, of the settings file; 0 after the last listed
    // wavelength.
    int m_waves[220];
    BYTE m_connected;
    BYTE m_portOpen;
    BYTE m_inFrame;
    int m_rxCount;
    int m_recordCount;
    int m_rxBuf[40];
    int m_deviceWave;
    float m_reference;
    // OnInitDialog subclasses only the first four: the download, delete, delete-all and save
    // buttons.
    CButtonST m_btn[20];
    // -1 after OnInitDialog: no port chosen.
    int m_selectedPort;
    CComboBox m_comboLanguage;
    CStatic m_linkIcon;
    CEditListCtrl m_list;
    CComboBox m_comboPort;
    CStatic m_portIcon;
    // Loaded in the constructor; used as the window icon and as the minimised image.
    HICON m_hIcon;
    CComboBox m_comboWave;
};
