// The full edition's main dialog: the shared dialog plus the live reading,
// the wavelength switch and the settings file "DRQ.ini" in the program's
// directory.
#pragma once

#include "console/meterdlg.h"

// The dialog's only timer: the live-reading poll.
constexpr UINT_PTR LIVE_TIMER_ID = 0;
constexpr UINT LIVE_TIMER_INTERVAL_MS = 2000;

class CDRQDlg : public CMeterDlg {
    DECLARE_MESSAGE_MAP()

public:
    explicit CDRQDlg(CWnd *parent = nullptr);
    ~CDRQDlg() override;

protected:
    void DoDataExchange(CDataExchange *dx) override;
    BOOL OnInitDialog() override;

    afx_msg void OnDisconnect() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnWaveChange();

    bool IsValidConnectAcknowledgement() const override;
    void MarkConnected() override;
    void ShowLiveReading() override;
    std::string RecordWavelengthText(int waveIndex) const override;
    void SaveLanguage() override;

    // The settings file "DRQ.ini" in the program's directory.
    CString SettingsPath() const;

public:
    int m_waves[220];
    BYTE m_connected;
    int m_deviceWave;
    CComboBox m_comboWave;
};

extern const Edition kFullEdition;
