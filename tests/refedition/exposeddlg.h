// The reference edition's dialog with its edition hooks callable from tests.
#pragma once

#include "refedition/drqdlg.h"

class CExposedDlg : public CDRQDlg {
public:
    using CDRQDlg::IsValidConnectAcknowledgement;
    using CDRQDlg::RecordWavelengthText;
    using CDRQDlg::SaveLanguage;
};
