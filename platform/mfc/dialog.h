// CDialog: a modal dialog built from a dialog template of the resources.
// DoModal creates the window with its controls, runs OnInitDialog, then a
// real modal loop until EndDialog; the default OK and Cancel processing ends
// it for the exit button (id 1), Enter, Escape and the close command.
#pragma once

#include "mfc/wnd.h"

#include <memory>

namespace mfc {
class DialogWindow;
class WindowData;
} // namespace mfc

class CDialog;

class CDataExchange {
public:
    CDataExchange(CWnd *dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CWnd *m_pDlgWnd;
};

// Attaches `control` to the dialog's control `id` the first time; later
// exchanges change nothing.
void DDX_Control(CDataExchange *dx, int id, CWnd &control);

class CDialog : public CWnd {
    DECLARE_MESSAGE_MAP()

public:
    explicit CDialog(UINT templateId, CWnd *parent = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    void EndDialog(int result);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

protected:
    virtual void DoDataExchange(CDataExchange *dx);
    virtual void OnOK();
    virtual void OnCancel();

    CWnd *m_pParentWnd;

private:
    void destroyWindow();
    mfc::DialogWindow *window() const;

    UINT m_templateId;
    int m_modalResult = -1;
    bool m_ending = false;
    std::unique_ptr<mfc::WindowData> m_window;
};
