// What the two editions' resources have in common: the window styles of the
// dialog controls, the full main dialog's control list (the reference
// edition's template takes its first controls), the About box, the icons
// and the version data. Everything is built on first use, so that an
// edition's resource table can be put together during static initialisation.
#pragma once

#include "mfc/resources.h"
#include "win32/winuser.h"

#include <vector>

namespace resources {

inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kDefaultButton = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP;
inline constexpr DWORD kCentredButton = kChild | BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER | WS_TABSTOP;
inline constexpr DWORD kButton = kChild | BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP;
inline constexpr DWORD kGroupBox = kChild | BS_GROUPBOX;
inline constexpr DWORD kDropDown = kChild | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;
inline constexpr DWORD kEdit = kChild | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
inline constexpr DWORD kLiveEdit =
    kChild | ES_MULTILINE | ES_READONLY | ES_WANTRETURN | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
inline constexpr DWORD kLabelRight = kChild | SS_RIGHT | WS_GROUP;
inline constexpr DWORD kLabelLeft = kChild | SS_LEFT | WS_GROUP;
inline constexpr DWORD kLabelLeftCentred = kChild | SS_LEFT | SS_CENTERIMAGE | WS_GROUP;
inline constexpr DWORD kIcon = kChild | SS_ICON;
inline constexpr DWORD kListView = kChild | LVS_REPORT | WS_BORDER | WS_TABSTOP;

// The main dialog's window style, the same in both editions.
inline constexpr DWORD kMainDialogStyle =
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT;
inline constexpr DWORD kMainDialogExStyle = WS_EX_APPWINDOW;

// The full edition's 47 controls of the main dialog, in template order.
const std::vector<mfc::ControlTemplate> &FullMainDialogControls();

// The About box; only its second line differs between the editions.
mfc::DialogTemplate AboutBoxTemplate(const char *secondLine);

// The status and button icons (130 to 143) followed by `application`, the
// edition's own icon 128 (one or more images).
std::vector<mfc::IconResource> IconsWith(std::vector<mfc::IconResource> application);

// The version data: version 1.0.0.1, with the edition's names.
mfc::VersionResource VersionData(const char *fileDescription, const char *internalName, const char *originalFilename,
                                 const char *productName);

} // namespace resources
