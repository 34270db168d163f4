// The framework's record of one window: its Win32 handle, its widget, its
// template data, the object attached to it and what it owns (child windows,
// timers, system menu). The window procedure registered with the Win32
// stand-in lives here: it hands each message to the attached object and
// reports an exception that escapes a handler in the default error box.
#pragma once

#include "win32/message.h"
#include "win32/winuser.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CWnd;
class CMenu;
class QTimer;

namespace mfc {

enum class WindowKind { Dialog, Button, GroupBox, Static, Edit, ComboBox, ListView };

class WindowData final : public win32::WindowProcedure {
public:
    WindowData(QWidget *widget, WindowKind kind, int id, DWORD style, WindowData *parent);
    ~WindowData();
    WindowData(const WindowData &) = delete;
    WindowData &operator=(const WindowData &) = delete;

    static WindowData *FromHandle(HWND hWnd);
    static WindowData *FromWidget(const QWidget *widget);

    HWND hwnd() const { return m_hwnd; }
    QWidget *widget() const { return m_widget; }
    WindowKind kind() const { return m_kind; }
    int id() const { return m_id; }
    DWORD style() const { return m_style; }
    void setStyle(DWORD style) { m_style = style; }
    WindowData *parent() const { return m_parent; }

    // Child windows in template order; owned here.
    const std::vector<std::unique_ptr<WindowData>> &children() const { return m_children; }
    WindowData *addChild(std::unique_ptr<WindowData> child);
    WindowData *childById(int id) const;

    // The object that receives the window's messages: the attached one, or a
    // wrapper of the control's class made on first use.
    CWnd *handler();
    CWnd *attached() const { return m_attached; }
    void attach(CWnd *object);
    void detach();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Timers deliver WM_TIMER through the window procedure.
    void setTimer(UINT_PTR id, UINT elapse);
    bool killTimer(UINT_PTR id);

    CMenu *systemMenu();

    HICON icon(bool big) const { return big ? m_bigIcon : m_smallIcon; }
    void setIcon(bool big, HICON icon) { (big ? m_bigIcon : m_smallIcon) = icon; }

private:
    HWND m_hwnd = nullptr;
    QPointer<QWidget> m_widget;
    WindowKind m_kind;
    int m_id;
    DWORD m_style;
    WindowData *m_parent;
    std::vector<std::unique_ptr<WindowData>> m_children;
    CWnd *m_attached = nullptr;
    std::unique_ptr<CWnd> m_wrapper;
    std::map<UINT_PTR, std::unique_ptr<QTimer>> m_timers;
    std::unique_ptr<CMenu> m_systemMenu;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
};

// WM_COMMAND with a control notification, sent to the control's parent.
void NotifyParent(const QWidget *control, UINT code);

// The window handle that `object` holds now, null when it holds none. Safe
// from any thread: code below the framework (the serial link's worker) sends
// to the owner window through it while the window may be going away.
HWND HandleOfObject(const CWnd *object);

// Runs the framework's default report for an exception escaping a handler.
void ReportHandlerException();

} // namespace mfc
