/*
 * Runs a modal dialog from a resource template. DoModal looks up the template, builds its window
 * with the dialog builder, pushes its handle as the active modal window, runs OnInitDialog and
 * then the window's own loop until EndDialog stores a result. The message map sends IDOK and
 * IDCANCEL to OnOK and OnCancel, which both end through EndDialog. UpdateData drives
 * DoDataExchange, where DDX_Control ties member controls to child windows. m_window owns the built
 * window, which destroyWindow releases after the loop and in the destructor.
 */
#include "mfc/dialog.h"

#include "mfc/dialogbuilder.h"
#include "mfc/dialogwindow.h"
#include "mfc/framework.h"
#include "mfc/resources.h"
#include "mfc/winapp.h"
#include "mfc/windowdata.h"

#include <QWidget>

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

void DDX_Control(CDataExchange *dx, int id, CWnd &control)
{
    if (control.m_hWnd)
        return;
    // An id with no child window leaves the control without a handle, so a later exchange tries
    // again.
    CWnd *item = dx->m_pDlgWnd->GetDlgItem(id);
    if (item)
        control.SubclassWindow(item->m_hWnd);
}

CDialog::CDialog(UINT templateId, CWnd *parent) : m_pParentWnd(parent), m_templateId(templateId) {}

CDialog::~CDialog() { destroyWindow(); }

namespace {
// The window that owns a new modal dialog: the given parent, else the
// dialog in front, else the main window.
QWidget *ownerWidget(CWnd *parent, CWnd *self)
{
    if (parent && parent->Widget())
        return parent->Widget()->window();
    // The innermost modal window comes next, so a dialog opened from another dialog is owned by
    // it.
    if (mfc::WindowData *active = mfc::WindowData::FromHandle(mfc::ActiveModalWindow()))
        return active->widget();
    CWnd *main = AfxGetMainWnd();
    // The dialog may itself be the main window, and it cannot own its own window.
    if (main && main != self && main->Widget())
        return main->Widget()->window();
    return nullptr;
}
} // namespace

INT_PTR CDialog::DoModal()
{
    const mfc::DialogTemplate *dialogTemplate = mfc::FindDialogTemplate(static_cast<int>(m_templateId));
    // A missing template, or a window left from a DoModal still running, returns -1 without
    // building anything.
    if (!dialogTemplate || m_window)
        return -1;
    m_window = mfc::BuildDialog(*dialogTemplate, ownerWidget(m_pParentWnd, this));
    m_window->attach(this);
    m_modalResult = -1;
    // Reset so that an EndDialog from an earlier run does not skip this run's loop.
    m_ending = false;

    // Kept because the pop must remove the handle that was pushed, even after destroyWindow has
    // taken the handle away.
    const HWND hwnd = m_hWnd;
    mfc::PushModalWindow(hwnd);
    BOOL focusFirst = TRUE;
    try {
        // If this throws, the exception is reported and the dialog still runs, with focus going to
        // the first tab stop.
        focusFirst = OnInitDialog();
    } catch (...) {
        mfc::ReportHandlerException();
    }
    if (focusFirst && m_window)
        mfc::FocusFirstTabStop(*m_window);
    // EndDialog during OnInitDialog sets m_ending, so exec is skipped and the stored result is
    // returned.
    if (!m_ending && window())
        window()->exec();
    mfc::PopModalWindow(hwnd);

    // Read before destroyWindow, which releases the window.
    const int result = m_modalResult;
    destroyWindow();
    return result;
}

mfc::DialogWindow *CDialog::window() const
{
    return m_window ? static_cast<mfc::DialogWindow *>(m_window->widget()) : nullptr;
}

void CDialog::destroyWindow()
{
    if (!m_window)
        return;
    // The window goes first: sends to it fail from now on, its timers stop,
    // and attached objects lose their handles.
    QWidget *widget = m_window->widget();
    // As the window goes, it stops being the application's main window.
    if (CWinApp *app = AfxGetApp(); app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
    m_window.reset();
    delete widget;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    m_modalResult = result;
    // The flag also covers EndDialog called before exec starts, when DoModal checks it.
    m_ending = true;
    if (mfc::DialogWindow *widget = window()) {
        // setEnding makes DialogWindow accept a close event instead of sending SC_CLOSE.
        widget->setEnding(true);
        widget->done(result);
    }
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    // Always TRUE; m_bSaveAndValidate only tells DoDataExchange which way the data flows.
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange *) {}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }
