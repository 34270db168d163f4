// The common controls' notifications and the list-view messages, structures
// and flags that the program and the framework stand-in use, with the
// Windows values (8-bit text forms).
#pragma once

#include "win32/winuser.h"

// --- notifications ------------------------------------------------------------
struct NMHDR {
    // The control that sent the notification; idFrom is its identifier, and code tells which
    // notification it is, one of the NM_ or LVN_ values below.
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR *LPNMHDR;

// Notification codes are negative numbers kept unsigned: 0u - 12u wraps to the largest unsigned
// value minus 11, which matches a UINT code filled in the same way.
#define NM_CUSTOMDRAW (0u - 12u)
#define LVN_BEGINLABELEDITA (0u - 105u)
#define LVN_ENDLABELEDITA (0u - 106u)
#define LVN_BEGINLABELEDIT LVN_BEGINLABELEDITA
#define LVN_ENDLABELEDIT LVN_ENDLABELEDITA

// --- list-view messages ---------------------------------------------------------
#define LVM_FIRST 0x1000
#define LVM_EDITLABELA (LVM_FIRST + 23)
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_EDITLABEL LVM_EDITLABELA

// --- items ------------------------------------------------------------------------
#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008

// mask is a combination of the LVIF_ flags and says which of the members below carry values;
// pszText points to a buffer of cchTextMax characters.
struct LVITEMA {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
typedef LVITEMA LVITEM;

// Starts with an NMHDR, so the pointer a notification carries can first be read as an NMHDR to
// check its code, then as this structure.
struct NMLVDISPINFOA {
    NMHDR hdr;
    LVITEMA item;
};
typedef NMLVDISPINFOA NMLVDISPINFO;

// --- hit testing and item rectangles ------------------------------------------------
#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
// LVHT_ONITEM is 0x2 | 0x4 | 0x8 = 0xE, so it is true for a point on any part of an item.
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVHT_ABOVE 0x0008
#define LVHT_BELOW 0x0010
#define LVHT_TORIGHT 0x0020
#define LVHT_TOLEFT 0x0040

struct LVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
};
typedef LVHITTESTINFO *LPLVHITTESTINFO;

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

// --- custom draw ----------------------------------------------------------------------
#define CDDS_PREPAINT 0x00000001
#define CDDS_POSTPAINT 0x00000002
#define CDDS_ITEM 0x00010000
#define CDDS_SUBITEM 0x00020000
// Each stage combines an item flag with a paint flag: CDDS_ITEMPREPAINT is 0x00010000 | 0x1 =
// 0x00010001.
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)

#define CDRF_DODEFAULT 0x00000000
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
// Item and subitem notifications share the bit 0x20, so one return value asks for both.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020

#define CDIS_SELECTED 0x0001
#define CDIS_FOCUS 0x0010

typedef DWORD COLORREF;

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR_T dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
};

// Begins with NMCUSTOMDRAW, so a list view's custom-draw notification can be read through either
// structure.
struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
};
typedef NMLVCUSTOMDRAW *LPNMLVCUSTOMDRAW;

// --- window positions (the label editor is placed through them) ---------------------
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
typedef WINDOWPOS *LPWINDOWPOS;

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
