// The reference edition's main dialog: the shared dialog without the live
// reading and the wavelength switch, with its own texts, a port list that
// closes an open port when it drops down, wavelengths from a fixed table and
// the settings file "VXL.ini" in the current directory.
#pragma once

#include "console/meterdlg.h"

// The wavelength in nm of each index the meter stores with a record.
inline constexpr int WAVE_TABLE_REF[8] = {850, 980, 1300, 1310, 1490, 1550, 1625, 1650};

class CDRQDlg : public CMeterDlg {
    DECLARE_MESSAGE_MAP()

public:
    explicit CDRQDlg(CWnd *parent = nullptr);
    ~CDRQDlg() override;

protected:
    void DoDataExchange(CDataExchange *dx) override;
    BOOL OnInitDialog() override;

    afx_msg void OnPortListDropDown() override;

    bool IsValidConnectAcknowledgement() const override;
    std::string RecordWavelengthText(int waveIndex) const override;
    void SaveLanguage() override;

    // The settings file "VXL.ini" in the current directory, as it is now.
    static CString SettingsPath();
};

extern const Edition kReferenceEdition;
