// CWnd: a C++ object attached to a window. Windows are made by the dialog
// stand-in from templates; an object is attached to one by the dialog itself,
// by SubclassWindow/SubclassDlgItem (DDX_Control), or as a wrapper that
// GetDlgItem hands out. Every window is a registered Win32 window, so
// SendMessageA from any thread reaches the attached object's message map.
#pragma once

#include "mfc/cmdtarget.h"
#include "mfc/cstring.h"
#include "mfc/rect.h"

class CMenu;
class QWidget;
struct WINDOWPOS;

namespace mfc {
class WindowData;
}

class CWnd : public CCmdTarget {
    DECLARE_MESSAGE_MAP()

public:
    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd &) = delete;
    CWnd &operator=(const CWnd &) = delete;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd *FromHandle(HWND hWnd);

    // The window procedure: message map first, then the default processing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT id, CWnd *parent);
    HWND UnsubclassWindow();

    CWnd *GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    CWnd *GetParent() const;

    void SetWindowText(LPCSTR text);
    int GetWindowText(LPSTR buffer, int maxCount) const;
    void GetWindowText(CString &text) const;

    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command);
    static CWnd *GetFocus();

    DWORD GetStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);

    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const;
    void Invalidate(BOOL erase = TRUE);
    BOOL IsIconic() const;
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void ScreenToClient(LPRECT rect) const;
    void ScreenToClient(POINT *point) const;

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void (*timerProc)(HWND, UINT, UINT_PTR, DWORD) = nullptr);
    BOOL KillTimer(UINT_PTR id);

    CMenu *GetSystemMenu(BOOL revert) const;
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);

    // Whether the class's message map has an entry for `message`.
    BOOL HasMessageHandler(UINT message) const { return FindEntry(message, 0, 0) != nullptr; }

    // The widget behind the window (tests and the stand-in's own classes).
    QWidget *Widget() const;

protected:
    // Called right after an object has been attached to an existing window.
    virtual void PreSubclassWindow() {}

    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
    // The messages this window procedure does nothing with, as a test that
    // any thread may run (win32::SetIgnoredMessages): those of the private
    // range (WM_USER and up) that no entry of the class's message map
    // names, since the default processing leaves that range alone. A class
    // whose WindowProc, OnWndMsg or DefWindowProc acts on messages of that
    // range outside its map overrides this (null: every message is handled).
    virtual win32::IgnoredMessages UnhandledMessages() const;
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A notification that the parent reflects back to this control.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
    // The default processing of the message being handled.
    LRESULT Default();

    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnTimer(UINT_PTR id);
    // Mouse and focus messages of controls; their default processing is the
    // control's own handling of the event.
    void OnLButtonDown(UINT flags, CPoint point);
    void OnSetFocus(CWnd *oldWindow);
    void OnKillFocus(CWnd *newWindow);
    void OnWindowPosChanging(WINDOWPOS *windowPos);

    mfc::WindowData *Data() const;

private:
    friend class mfc::WindowData;
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    CurrentMessage m_current{};
};
