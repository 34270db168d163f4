// Message maps: a static table per class that routes window messages and
// control notifications to member functions, searched from the most derived
// class to its bases. The macros read like the framework's own:
//
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//       ON_WM_PAINT()
//       ON_BN_CLICKED(IDC_GO, &CMyDlg::OnGo)
//   END_MESSAGE_MAP()
//
// Each entry holds a small thunk that unpacks WPARAM/LPARAM into the
// handler's own signature.
#pragma once

#include "win32/winuser.h"

// Only declared here: each thunk takes the target as this base and casts it down itself, so the
// header needs nothing of the class's contents.
class CCmdTarget;

namespace mfc {

using MessageThunk = LRESULT (*)(CCmdTarget *target, WPARAM wParam, LPARAM lParam);

// One routing rule of a map. The plain window-message macros below fill code and id with 0, while
// the WM_COMMAND and WM_NOTIFY macros fill both.
struct MessageMapEntry {
    // ON_NOTIFY_REFLECT stores kReflectBase + WM_NOTIFY here, so a reflected entry differs from a
    // direct WM_NOTIFY entry by message alone.
    UINT message; // window message; WM_COMMAND for control notifications
    UINT code;    // notification code (WM_COMMAND, WM_NOTIFY) or 0
    // ON_NOTIFY_REFLECT leaves this at 0.
    UINT id;      // control or command id (WM_COMMAND, WM_NOTIFY) or 0
    // Receives the target and the raw WPARAM and LPARAM and returns the message's LRESULT; the
    // macros whose handlers return nothing make it 0.
    MessageThunk thunk;
};

// A class's own entries plus a link to its base class's map; following the links gives the chain
// from the derived class to its bases.
struct MessageMap {
    // Held as a function, so following the chain calls the base's GetThisMessageMap, which builds
    // its function-local map on first use whatever order the translation units initialise in.
    const MessageMap *(*base)();
    // END_MESSAGE_MAP appends that terminator, so a map with no entries, such as CWinApp's, holds
    // only it.
    const MessageMapEntry *entries; // ends with an entry whose thunk is null
};

// Reflected notifications come back to the control that sent them under
// this offset, as the framework's notification reflection does.
constexpr UINT kReflectBase = 0xBC00;

} // namespace mfc

// Goes inside the class body and leaves access at protected, so members declared right after it
// need their own access label. The override needs a base with a virtual GetMessageMap.
// GetThisMessageMap is public and static so that derived maps can link to it as their base.
#define DECLARE_MESSAGE_MAP()                                                                                          \
public:                                                                                                                \
    static const mfc::MessageMap *GetThisMessageMap();                                                                 \
                                                                                                                       \
protected:                                                                                                             \
    const mfc::MessageMap *GetMessageMap() const override;

// Opens both definitions and must sit at namespace scope in the class's source file. The entry
// macros that follow go straight into the array initialiser, each ending in its own comma.
// ThisClass is what MFC_THUNK casts the target to, and TheBaseClass names the map that
// END_MESSAGE_MAP links as the base. The virtual GetMessageMap returns the most derived class's
// map.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const mfc::MessageMap *theClass::GetMessageMap() const { return GetThisMessageMap(); }                             \
    const mfc::MessageMap *theClass::GetThisMessageMap()                                                               \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                                                   \
        using TheBaseClass = baseClass;                                                                                \
        static const mfc::MessageMapEntry entries[] = {

// Closes the array with the null-thunk terminator and then the function. The map is a
// function-local static, built on the first call and at the same address on every call after.
#define END_MESSAGE_MAP()                                                                                              \
    {                                                                                                                  \
        0, 0, 0, nullptr                                                                                               \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const mfc::MessageMap map{&TheBaseClass::GetThisMessageMap, entries};                                       \
    return &map;                                                                                                       \
    }

// Each thunk is a lambda without captures, which converts to the plain MessageThunk function
// pointer; a capture would stop that conversion. The static_cast is unchecked and holds only
// because the entry is reached through ThisClass's map, so the target is a ThisClass or derived
// from it. The body must return an LRESULT on every path.
#define MFC_THUNK(body)                                                                                                \
    [](CCmdTarget *target_, [[maybe_unused]] WPARAM wParam_, [[maybe_unused]] LPARAM lParam_) -> LRESULT {             \
        auto *self_ = static_cast<ThisClass *>(target_);                                                               \
        body                                                                                                           \
    }

// The member takes WPARAM and LPARAM and returns an LRESULT, which is passed back as the message
// result unchanged.
#define ON_MESSAGE(message, memberFxn)                                                                                 \
    {                                                                                                                  \
        static_cast<UINT>(message), 0, 0, MFC_THUNK(return (self_->*(memberFxn))(wParam_, lParam_);)                   \
    }                                                                                                                  \
    ,

// The handler takes no arguments and the thunk always returns 0. The code stays 0; ON_CONTROL is
// the same entry with a notification code.
#define ON_COMMAND(id, memberFxn)                                                                                      \
    {                                                                                                                  \
        WM_COMMAND, 0, static_cast<UINT>(id), MFC_THUNK((self_->*(memberFxn))(); return 0;)                            \
    }                                                                                                                  \
    ,

// Keyed on both code and id. For example, ON_BN_CLICKED(IDC_GO, ...) stores WM_COMMAND, BN_CLICKED
// and IDC_GO; NotifyParent sends these as MAKEWPARAM(id, code).
#define ON_CONTROL(code, id, memberFxn)                                                                                \
    {                                                                                                                  \
        WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), MFC_THUNK((self_->*(memberFxn))(); return 0;)      \
    }                                                                                                                  \
    ,

// PushButtonWidget sends BN_CLICKED from its clicked signal.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// ComboBoxWidget::showPopup sends CBN_DROPDOWN before the list opens, so a handler here can refill
// it.
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
// ComboBoxWidget::hidePopup queues CBN_CLOSEUP, so the handler sees the choice already applied.
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)

// The fixed-name macros call a member of that exact name on ThisClass, which name lookup must
// find, possibly in a base, or the map does not compile. WM_SYSCOMMAND passes wParam as the
// command and lParam whole.
#define ON_WM_SYSCOMMAND()                                                                                             \
    {                                                                                                                  \
        WM_SYSCOMMAND, 0, 0, MFC_THUNK(self_->OnSysCommand(static_cast<UINT>(wParam_), lParam_); return 0;)            \
    }                                                                                                                  \
    ,
// OnPaint takes nothing, and the message result is 0.
#define ON_WM_PAINT()                                                                                                  \
    {                                                                                                                  \
        WM_PAINT, 0, 0, MFC_THUNK(self_->OnPaint(); return 0;)                                                         \
    }                                                                                                                  \
    ,
// The returned icon handle is reinterpreted bit for bit as the LRESULT.
#define ON_WM_QUERYDRAGICON()                                                                                          \
    {                                                                                                                  \
        WM_QUERYDRAGICON, 0, 0, MFC_THUNK(return reinterpret_cast<LRESULT>(self_->OnQueryDragIcon());)                 \
    }                                                                                                                  \
    ,
// wParam carries the timer id, as WindowData::setTimer sends it.
#define ON_WM_TIMER()                                                                                                  \
    {                                                                                                                  \
        WM_TIMER, 0, 0, MFC_THUNK(self_->OnTimer(static_cast<UINT_PTR>(wParam_)); return 0;)                           \
    }                                                                                                                  \
    ,
// lParam packs x in the low word and y in the high word. Each is cast to short before it widens,
// so negative coordinates keep their sign: a low word of 0xFFFE gives x = -2, not 65534. wParam
// carries the key-state flags.
#define ON_WM_LBUTTONDOWN()                                                                                            \
    {                                                                                                                  \
        WM_LBUTTONDOWN, 0, 0,                                                                                          \
            MFC_THUNK(self_->OnLButtonDown(static_cast<UINT>(wParam_), CPoint(static_cast<short>(LOWORD(lParam_)),     \
                                                                              static_cast<short>(HIWORD(lParam_))));   \
                      return 0;)                                                                                       \
    }                                                                                                                  \
    ,
// wParam is the handle of the window losing the focus, passed through CWnd::FromHandle.
#define ON_WM_SETFOCUS()                                                                                               \
    {                                                                                                                  \
        WM_SETFOCUS, 0, 0, MFC_THUNK(self_->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_))); return 0;)  \
    }                                                                                                                  \
    ,
// wParam is the handle of the window gaining the focus, passed through CWnd::FromHandle.
#define ON_WM_KILLFOCUS()                                                                                              \
    {                                                                                                                  \
        WM_KILLFOCUS, 0, 0,                                                                                            \
            MFC_THUNK(self_->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_))); return 0;)                \
    }                                                                                                                  \
    ,
// lParam points at the WINDOWPOS about to apply, which the handler may change in place.
#define ON_WM_WINDOWPOSCHANGING()                                                                                      \
    {                                                                                                                  \
        WM_WINDOWPOSCHANGING, 0, 0,                                                                                    \
            MFC_THUNK(self_->OnWindowPosChanging(reinterpret_cast<WINDOWPOS *>(lParam_)); return 0;)                   \
    }                                                                                                                  \
    ,

// WM_NOTIFY handlers take the notification header and a result pointer; the
// result they leave (0 unless written) is the message's result.
#define MFC_NOTIFY_THUNK(memberFxn)                                                                                    \
    MFC_THUNK(LRESULT result_ = 0; (self_->*(memberFxn))(reinterpret_cast<NMHDR *>(lParam_), &result_); return result_;)
// Keyed on notification code and control id; the member takes the NMHDR pointer and a pointer to
// the result.
#define ON_NOTIFY(code, id, memberFxn)                                                                                 \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), MFC_NOTIFY_THUNK(memberFxn)},
// Goes in the control's own class map and is keyed only on message and code, with id 0. For
// example, the message stored is 0xBC00 + 0x004E = 0xBC4E.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                                             \
    {mfc::kReflectBase + WM_NOTIFY, static_cast<UINT>(code), 0, MFC_NOTIFY_THUNK(memberFxn)},
