/*
 * Keeps the framework's record of each window. A WindowData ties a Qt widget to an HWND registered
 * with the win32 layer, owns its child records and timers, and is indexed both by handle and by
 * widget. Messages reach a CWnd through handler(), which prefers an attached program object and
 * otherwise builds a wrapper whose class follows the window kind. The handles of attached objects
 * are also kept under a mutex so that any thread can read them. NotifyParent turns control events
 * into WM_COMMAND, and exceptions from handlers end in an error box.
 */
#include "mfc/windowdata.h"

#include "mfc/button.h"
#include "mfc/combobox.h"
#include "mfc/edit.h"
#include "mfc/exception.h"
#include "mfc/listctrl.h"
#include "mfc/menu.h"
#include "mfc/static.h"
#include "mfc/winapp.h"
#include "mfc/wnd.h"

#include <QTimer>

#include <exception>
#include <mutex>

namespace mfc {

namespace {
// Function-local statics built on first use; unlike g_objectHandles they take no lock.
std::map<HWND, WindowData *> &byHandle()
{
    static std::map<HWND, WindowData *> windows;
    return windows;
}
std::map<const QWidget *, WindowData *> &byWidget()
{
    static std::map<const QWidget *, WindowData *> windows;
    return windows;
}

// Attached objects and their handles, readable from any thread.
std::mutex g_objectsMutex;
std::map<const CWnd *, HWND> g_objectHandles;

// A null hwnd removes the object's entry.
void noteHandle(const CWnd *object, HWND hwnd)
{
    std::lock_guard lock(g_objectsMutex);
    if (hwnd)
        g_objectHandles[object] = hwnd;
    else
        g_objectHandles.erase(object);
}

// Dialog, and any kind not listed, falls back to a plain CWnd.
std::unique_ptr<CWnd> makeWrapper(WindowKind kind)
{
    switch (kind) {
    case WindowKind::Button:
    case WindowKind::GroupBox:
        return std::make_unique<CButton>();
    case WindowKind::Static:
        return std::make_unique<CStatic>();
    case WindowKind::Edit:
        return std::make_unique<CEdit>();
    case WindowKind::ComboBox:
        return std::make_unique<CComboBox>();
    case WindowKind::ListView:
        return std::make_unique<CListCtrl>();
    case WindowKind::Dialog:
        break;
    }
    return std::make_unique<CWnd>();
}
} // namespace

WindowData::WindowData(QWidget *widget, WindowKind kind, int id, DWORD style, WindowData *parent)
    : m_widget(widget), m_kind(kind), m_id(id), m_style(style), m_parent(parent)
{
    // The handle is registered first because it is the key of the handle index.
    m_hwnd = win32::RegisterWindow(this);
    byHandle()[m_hwnd] = this;
    byWidget()[widget] = this;
}

WindowData::~WindowData()
{
    // Children go first, as child windows are destroyed before their parent.
    while (!m_children.empty())
        m_children.pop_back();
    // Destroying the QTimers stops them, so no WM_TIMER is sent for a handle about to be
    // unregistered.
    m_timers.clear();
    win32::UnregisterWindow(m_hwnd);
    // Clears the attached object's handle, its entry in the shared map and its ignored-message
    // list.
    detach();
    // The wrapper outlives nothing here but is destroyed with this record; its handle is zeroed
    // first.
    if (m_wrapper)
        m_wrapper->m_hWnd = nullptr;
    byHandle().erase(m_hwnd);
    byWidget().erase(m_widget.data());
}

WindowData *WindowData::FromHandle(HWND hWnd)
{
    auto it = byHandle().find(hWnd);
    return it == byHandle().end() ? nullptr : it->second;
}

WindowData *WindowData::FromWidget(const QWidget *widget)
{
    auto it = byWidget().find(widget);
    return it == byWidget().end() ? nullptr : it->second;
}

WindowData *WindowData::addChild(std::unique_ptr<WindowData> child)
{
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

WindowData *WindowData::childById(int id) const
{
    for (const auto &child : m_children)
        if (child->m_id == id)
            return child.get();
    return nullptr;
}

// The wrapper is built on the first message and kept. While an object is attached it takes
// precedence and the wrapper is not used.
CWnd *WindowData::handler()
{
    if (m_attached)
        return m_attached;
    if (!m_wrapper) {
        m_wrapper = makeWrapper(m_kind);
        m_wrapper->m_hWnd = m_hwnd;
    }
    return m_wrapper.get();
}

void WindowData::attach(CWnd *object)
{
    m_attached = object;
    object->m_hWnd = m_hwnd;
    noteHandle(object, m_hwnd);
    // The object's list of unhandled messages goes to the win32 layer; detach resets it with null.
    win32::SetIgnoredMessages(m_hwnd, object->UnhandledMessages());
}

void WindowData::detach()
{
    if (m_attached) {
        win32::SetIgnoredMessages(m_hwnd, nullptr);
        noteHandle(m_attached, nullptr);
        m_attached->m_hWnd = nullptr;
        m_attached = nullptr;
    }
}

LRESULT WindowData::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return handler()->WindowProc(message, wParam, lParam);
    } catch (...) {
        ReportHandlerException();
        return 0;
    }
}

void WindowData::setTimer(UINT_PTR id, UINT elapse)
{
    // operator[] makes an empty slot for a new id. Calling again with the same id restarts the
    // existing timer at the new interval instead of adding a second one.
    auto &timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // The lambda captures the handle and id by value and not this, and sends through the
        // handle.
        const HWND hwnd = m_hwnd;
        QObject::connect(timer.get(), &QTimer::timeout,
                         [hwnd, id] { SendMessageA(hwnd, WM_TIMER, static_cast<WPARAM>(id), 0); });
    }
    timer->start(static_cast<int>(elapse));
}

// Erasing destroys the QTimer, which stops it; an unknown id gives false.
bool WindowData::killTimer(UINT_PTR id) { return m_timers.erase(id) > 0; }

CMenu *WindowData::systemMenu()
{
    if (!m_systemMenu)
        m_systemMenu = CMenu::MakeSystemMenu();
    return m_systemMenu.get();
}

HWND HandleOfObject(const CWnd *object)
{
    std::lock_guard lock(g_objectsMutex);
    auto it = g_objectHandles.find(object);
    return it == g_objectHandles.end() ? nullptr : it->second;
}

void NotifyParent(const QWidget *control, UINT code)
{
    WindowData *data = WindowData::FromWidget(control);
    if (!data || !data->parent())
        return;
    // For example, control 1001 clicked sends wParam MAKEWPARAM(1001, BN_CLICKED), id in the low
    // word and code in the high word, with the control's handle as lParam. With no record or no
    // parent, nothing is sent.
    SendMessageA(data->parent()->hwnd(), WM_COMMAND, MAKEWPARAM(data->id(), code),
                 reinterpret_cast<LPARAM>(data->hwnd()));
}

void ReportHandlerException()
{
    // The message counts as handled; the user sees the error's text.
    try {
        // Rethrows the exception in flight, so this must be called from inside a catch block.
        throw;
    } catch (CException *e) {
        // An exception thrown by pointer is deleted after its report; one thrown by value is not.
        e->ReportError(MB_ICONEXCLAMATION);
        e->Delete();
    } catch (const CException &e) {
        e.ReportError(MB_ICONEXCLAMATION);
    } catch (const std::exception &e) {
        AfxMessageBox(e.what(), MB_ICONEXCLAMATION);
    } catch (...) {
        // An exception of unknown type is reported through a default-constructed CException.
        CException().ReportError(MB_ICONEXCLAMATION);
    }
}

} // namespace mfc
