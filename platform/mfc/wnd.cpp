/*
 * Implements CWnd by looking up the window's framework record from m_hWnd on every call, so an
 * object without a handle gets empty results (0, null, FALSE) from most methods. Messages enter
 * WindowProc, which records the current message for Default(), asks OnWndMsg for a message-map
 * entry and otherwise falls back to DefWindowProc. Commands and notifications are first offered to
 * the sending control through OnChildNotify, which looks up reflected entries, before the parent's
 * own map is searched. The default processing turns system commands, close, and mouse or focus
 * messages into operations on the Qt widget.
 */
#include "mfc/wnd.h"

#include "mfc/icon.h"
#include "mfc/menu.h"
#include "mfc/controlevents.h"
#include "mfc/widgettext.h"
#include "mfc/winapp.h"
#include "mfc/windowdata.h"
#include "win32/commctrl.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <cstring>

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd()
{
    // Only detaches when this object is the one attached, so destroying a second object that
    // shares the handle leaves the attached one in place.
    if (mfc::WindowData *data = Data(); data && data->attached() == this)
        data->detach();
}

// Resolved from the handle each time rather than cached, so a null m_hWnd always yields null and
// every accessor below takes its empty branch.
mfc::WindowData *CWnd::Data() const { return m_hWnd ? mfc::WindowData::FromHandle(m_hWnd) : nullptr; }

QWidget *CWnd::Widget() const
{
    mfc::WindowData *data = Data();
    return data ? data->widget() : nullptr;
}

// Returns the record's handler, which may be an object the program attached or one the record made
// for the control; null for an unknown handle.
CWnd *CWnd::FromHandle(HWND hWnd)
{
    mfc::WindowData *data = mfc::WindowData::FromHandle(hWnd);
    return data ? data->handler() : nullptr;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Default() needs the message being handled; handlers may nest sends.
    const CurrentMessage saved = m_current;
    m_current = {message, wParam, lParam};
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    // Restoring after the call means that once a nested send returns, a Default() in the outer
    // handler again acts on the outer message and not the inner one.
    m_current = saved;
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    // A handled command always answers 0; FALSE lets WindowProc run the default processing
    // instead.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        // The control that sent the notification may take it back first.
        const auto *header = reinterpret_cast<const NMHDR *>(lParam);
        // Without a header there is no code or sender to look up, so the message counts as
        // unhandled.
        if (!header)
            return FALSE;
        CWnd *child = FromHandle(header->hwndFrom);
        // Skipped when the sender resolves to this same object, so a window's own reflected
        // entries do not answer notifications about itself.
        if (child && child != this && child->OnChildNotify(message, wParam, lParam, result))
            return TRUE;
        // Keyed by notification code and sender id together: an entry for control 1001 does not
        // catch the same code from control 1002.
        const mfc::MessageMapEntry *entry = FindEntry(WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom));
        if (!entry)
            return FALSE;
        *result = entry->thunk(this, wParam, lParam);
        return TRUE;
    }
    // All other messages match on the message alone, with code and id both zero.
    const mfc::MessageMapEntry *entry = FindEntry(message, 0, 0);
    if (!entry)
        return FALSE;
    *result = entry->thunk(this, wParam, lParam);
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The id is in the low word and the code in the high word: MAKEWPARAM(1001, BN_CLICKED) gives
    // id 1001 and code 0.
    const UINT id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Only a command carrying a control's handle can be reflected; menu and accelerator commands
    // (lParam 0) go straight to OnCmdMsg. The reflected result is discarded because OnWndMsg
    // answers 0 for any handled command.
    if (lParam) {
        CWnd *child = FromHandle(reinterpret_cast<HWND>(lParam));
        LRESULT ignored = 0;
        if (child && child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, &ignored))
            return TRUE;
    }
    return OnCmdMsg(id, code);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    // The code comes from the high word of wParam for WM_COMMAND and from the header for
    // WM_NOTIFY; any other message is never reflected.
    UINT code = 0;
    if (message == WM_COMMAND)
        code = HIWORD(wParam);
    else if (message == WM_NOTIFY && lParam)
        code = reinterpret_cast<const NMHDR *>(lParam)->code;
    else
        return FALSE;
    // Reflected entries are stored under kReflectBase plus the message and looked up with id 0, so
    // they match on the code whatever the control's id.
    const mfc::MessageMapEntry *entry = FindEntry(mfc::kReflectBase + message, code, 0);
    if (!entry)
        return FALSE;
    *result = entry->thunk(this, wParam, lParam);
    return TRUE;
}

win32::IgnoredMessages CWnd::UnhandledMessages() const
{
    // The maps are static tables: reading them from another thread is safe,
    // and the object itself is never touched there.
    const mfc::MessageMap *classMap = GetMessageMap();
    // The test captures only the map pointer, never this. Messages below WM_USER are always
    // reported as handled. For a class whose map names WM_USER+5, WM_USER+5 gives false, while
    // WM_USER+6 gives true unless some base map names it.
    return [classMap](UINT message) {
        if (message < WM_USER)
            return false;
        for (const mfc::MessageMap *map = classMap; map; map = map->base ? map->base() : nullptr) {
            // Each entries table ends at an entry whose thunk is null; base maps are followed
            // until one has no base.
            for (const mfc::MessageMapEntry *entry = map->entries; entry->thunk; ++entry) {
                if (entry->message == message)
                    return false;
            }
        }
        return true;
    };
}

// Outside any WindowProc call m_current is still zero-initialised, so Default() then processes
// message 0 and returns 0.
LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM)
{
    mfc::WindowData *data = Data();
    if (!data || !data->widget())
        return 0;
    // System commands act on the top-level window that contains the widget, not on the widget
    // itself.
    QWidget *window = data->widget()->window();
    switch (message) {
    case WM_SYSCOMMAND:
        // The low four bits are masked off so that a command such as SC_CLOSE with low bits set
        // still matches its case.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Sent rather than handled here so a mapped WM_CLOSE handler runs first; if there is
            // none, WM_CLOSE comes back to the case below.
            SendMessage(WM_CLOSE);
            break;
        case SC_MINIMIZE:
            // Minimising is refused for windows whose style lacks WS_MINIMIZEBOX.
            if (data->style() & WS_MINIMIZEBOX)
                window->showMinimized();
            break;
        case SC_RESTORE:
            window->showNormal();
            break;
        case SC_MOVE:
            if (QWindow *handle = window->windowHandle())
                handle->startSystemMove();
            break;
        case SC_SIZE:
            // Resizing needs WS_THICKFRAME and a native window, and is started from the
            // bottom-right corner.
            if ((data->style() & WS_THICKFRAME) && window->windowHandle())
                window->windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
            break;
        default:
            break;
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The default processing for these is the widget's own handling of the event, which a
        // mapped handler reaches by calling Default().
        mfc::RunDefaultEventProcessing();
        return 0;
    case WM_CLOSE:
        // A dialog takes its close command as Cancel.
        if (data->kind() == mfc::WindowKind::Dialog) {
            mfc::WindowData *cancel = data->childById(IDCANCEL);
            // The cancel button's handle, when the dialog has one, lets the button reflect the
            // click before the dialog sees IDCANCEL; without a button lParam is 0 and the command
            // goes straight to OnCmdMsg.
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        cancel ? reinterpret_cast<LPARAM>(cancel->hwnd()) : 0);
        }
        // For any window kind other than Dialog, WM_CLOSE does nothing by default.
        return 0;
    default:
        return 0;
    }
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Goes through the registered window procedure, so the whole dispatch path, overrides
    // included, applies even when called on this object.
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    mfc::WindowData *data = mfc::WindowData::FromHandle(hWnd);
    // Refuses a window that already has an attached object, or an object that already holds a
    // handle.
    if (!data || data->attached() || m_hWnd)
        return FALSE;
    data->attach(this);
    // Called only after the attach, so the override can already use the window.
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd *parent)
{
    CWnd *item = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    // Uses the handle of the control's handler object, which GetDlgItem may have made on demand.
    return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    // The old handle is returned and m_hWnd cleared even when another object is the one attached.
    const HWND hWnd = m_hWnd;
    if (mfc::WindowData *data = Data(); data && data->attached() == this)
        data->detach();
    m_hWnd = nullptr;
    return hWnd;
}

CWnd *CWnd::GetDlgItem(int id) const
{
    mfc::WindowData *data = Data();
    mfc::WindowData *child = data ? data->childById(id) : nullptr;
    return child ? child->handler() : nullptr;
}

int CWnd::GetDlgCtrlID() const
{
    mfc::WindowData *data = Data();
    return data ? data->id() : 0;
}

CWnd *CWnd::GetParent() const
{
    mfc::WindowData *data = Data();
    // A top-level window has no parent record, so this returns null for it.
    return data && data->parent() ? data->parent()->handler() : nullptr;
}

void CWnd::SetWindowText(LPCSTR text)
{
    if (QWidget *widget = Widget())
        mfc::SetWidgetText(widget, text ? text : "");
}

int CWnd::GetWindowText(LPSTR buffer, int maxCount) const
{
    if (!buffer || maxCount <= 0)
        return 0;
    CString text;
    GetWindowText(text);
    // Copies at most maxCount - 1 bytes and always terminates: "Hello" with maxCount 4 gives "Hel"
    // and returns 3.
    const int length = std::min(text.GetLength(), maxCount - 1);
    std::memcpy(buffer, static_cast<const char *>(text), static_cast<size_t>(length));
    buffer[length] = '\0';
    return length;
}

void CWnd::GetWindowText(CString &text) const
{
    QWidget *widget = Widget();
    text = widget ? mfc::WidgetText(widget) : std::string();
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    QWidget *widget = Widget();
    if (!widget)
        return FALSE;
    // Returns the previous disabled state: TRUE when the widget was disabled before the call.
    const BOOL wasDisabled = widget->isEnabled() ? FALSE : TRUE;
    widget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    QWidget *widget = Widget();
    return widget && widget->isEnabled();
}

BOOL CWnd::ShowWindow(int command)
{
    QWidget *widget = Widget();
    if (!widget)
        return FALSE;
    // Returns the visibility before the change; commands not listed below just show the widget.
    const BOOL wasVisible = widget->isVisible();
    switch (command) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        widget->showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        widget->showNormal();
        break;
    default:
        widget->show();
        break;
    }
    return wasVisible;
}

CWnd *CWnd::GetFocus()
{
    // A combo box's edit field is part of the combo box window here.
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        // Returns null when nothing has focus or no ancestor of the focused widget belongs to a
        // window.
        if (mfc::WindowData *data = mfc::WindowData::FromWidget(widget))
            return data->handler();
    }
    return nullptr;
}

DWORD CWnd::GetStyle() const
{
    mfc::WindowData *data = Data();
    return data ? data->style() : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    mfc::WindowData *data = Data();
    if (!data)
        return FALSE;
    // Only the stored style changes; the widget is not touched. Style 0x3 with remove 0x1 and add
    // 0x4 gives 0x6; removing an unset bit and adding a set one leaves it equal and returns FALSE.
    const DWORD style = (data->style() & ~remove) | add;
    if (style == data->style())
        return FALSE;
    data->setStyle(style);
    return TRUE;
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon)
{
    mfc::WindowData *data = Data();
    if (!data)
        return nullptr;
    const HICON previous = data->icon(bigIcon != FALSE);
    data->setIcon(bigIcon != FALSE, icon);
    // Both slots are combined into one Qt window icon, and only for top-level widgets; a child
    // keeps the value without showing it.
    if (QWidget *widget = data->widget(); widget && widget->isWindow())
        widget->setWindowIcon(mfc::WindowIconOf(data->icon(true), data->icon(false)));
    return previous;
}

HICON CWnd::GetIcon(BOOL bigIcon) const
{
    mfc::WindowData *data = Data();
    return data ? data->icon(bigIcon != FALSE) : nullptr;
}

void CWnd::Invalidate(BOOL)
{
    if (QWidget *widget = Widget()) {
        widget->update();
        // A scroll area paints its content in the viewport, which update() on the area alone would
        // not repaint.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
            area->viewport()->update();
    }
}

BOOL CWnd::IsIconic() const
{
    QWidget *widget = Widget();
    // Checks the top-level window containing the widget, so a control reports its dialog's state.
    return widget && widget->window()->isMinimized();
}

void CWnd::GetClientRect(LPRECT rect) const
{
    QWidget *widget = Widget();
    // The origin is always 0,0; without a widget the empty QRect gives a 0 by 0 rectangle.
    const QRect client = widget ? widget->contentsRect() : QRect();
    *rect = RECT{0, 0, client.width(), client.height()};
}

void CWnd::GetWindowRect(LPRECT rect) const
{
    QWidget *widget = Widget();
    if (!widget) {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    // Top-level windows include their frame; children use their screen position and size. right is
    // left plus width (10 and 100 give 110), not QRect::right(), which would give 109.
    const QRect frame =
        widget->isWindow() ? widget->frameGeometry() : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    *rect = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

// Client coordinates start inside a control's border.
void CWnd::ScreenToClient(POINT *point) const
{
    if (QWidget *widget = Widget()) {
        // Subtracting the contents offset makes the origin match GetClientRect: the screen point
        // at the widget's top-left corner with a 2-pixel inset becomes (-2, -2).
        const QPoint local = widget->mapFromGlobal(QPoint(point->x, point->y)) - widget->contentsRect().topLeft();
        *point = POINT{local.x(), local.y()};
    }
}

void CWnd::ScreenToClient(LPRECT rect) const
{
    POINT topLeft{rect->left, rect->top};
    POINT bottomRight{rect->right, rect->bottom};
    // Each corner is converted on its own, so a rectangle keeps its size.
    ScreenToClient(&topLeft);
    ScreenToClient(&bottomRight);
    *rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void (*)(HWND, UINT, UINT_PTR, DWORD))
{
    mfc::WindowData *data = Data();
    if (!data)
        return 0;
    // The timer procedure argument is not used; expiry reaches the window as WM_TIMER.
    data->setTimer(id, elapse);
    // Without a window the result is 0; a zero id gives 1, so success is always non-zero.
    return id ? id : 1;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    mfc::WindowData *data = Data();
    // FALSE without a window or when the record has no timer with that id.
    return data && data->killTimer(id);
}

CMenu *CWnd::GetSystemMenu(BOOL revert) const
{
    mfc::WindowData *data = Data();
    // Only windows whose style has WS_SYSMENU have a system menu.
    if (!data || !(data->style() & WS_SYSMENU))
        return nullptr;
    if (revert) {
        // Reverting restores the menu's default items and returns null.
        data->systemMenu()->ResetToSystemMenu();
        return nullptr;
    }
    return data->systemMenu();
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type)
{
    // Without a caption the application's name is used; this window's handle is passed as the
    // owner.
    return ::MessageBoxA(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

// Each of these default handlers hands the message being handled back to DefWindowProc through
// Default(), so a derived handler that calls the base version gets the default behaviour.
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnPaint() { Default(); }
// DefWindowProc answers 0 for this message, so the drag icon is null unless a class overrides it.
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnSetFocus(CWnd *) { Default(); }
void CWnd::OnKillFocus(CWnd *) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS *) { Default(); }
