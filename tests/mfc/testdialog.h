// A small dialog of our own for the framework's tests: one control of each
// class the programs use, and handlers that note what reached them.
#pragma once

#include "mfc/afxcmn.h"

#include <functional>
#include <vector>

enum TestIds {
    IDD_TEST = 500,
    IDC_T_EDIT = 200,
    IDC_T_PRESS = 201,
    IDC_T_COMBO = 202,
    IDC_T_GROUP = 203,
    IDC_T_LABEL = 204,
    IDC_T_MULTI = 205,
    IDC_T_ICON = 206,
    IDC_T_LIST = 207,
    IDC_T_NOTAB = 208,
    IDC_T_THROW = 209,
    IDC_T_CENTRED = 210,
    IDS_T_ITEM = 300,
    IDI_T_APP = 128,
    IDI_T_SMALL = 131,
    IDM_T_ITEM = 0x20,
    WM_T_USER = WM_USER + 7,
};

// Registers the tests' resources (dialog IDD_TEST, string, icons).
void UseTestResources();

class CTestDlg : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    CTestDlg() : CDialog(IDD_TEST) {}

    std::vector<UINT> sysCommands;
    std::vector<std::string> events;
    std::vector<int> dropDownSelections;
    int closeUpSelection = -2;
    int timerTicks = 0;
    int exchanges = 0;
    std::vector<WPARAM> userMessages;
    std::function<void()> onInit;
    std::function<void()> onPress;
    std::function<void()> onTimer;
    CComboBox combo;
    CListCtrl list;

protected:
    void DoDataExchange(CDataExchange *dx) override;
    BOOL OnInitDialog() override;

    afx_msg void OnPress();
    afx_msg void OnDropDown();
    afx_msg void OnCloseUp();
    afx_msg void OnThrow();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg LRESULT OnUser(WPARAM wParam, LPARAM lParam);
};
