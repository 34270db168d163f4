// Colours, brushes and the pointer position, as the program's drawing and
// its mouse rules ask for them. System colours come from the toolkit's
// palette, so the program's own drawing matches the controls around it.
#pragma once

#include "mfc/rect.h"
#include "win32/commctrl.h"

#include <QString>

class QFontMetrics;

#define RGB(r, g, b)                                                                                                   \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<DWORD>(static_cast<BYTE>(g)) << 8) |                    \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>((c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))

#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15

#define TRANSPARENT 1
#define OPAQUE 2

#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_SINGLELINE 0x00000020
#define DT_NOCLIP 0x00000100
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000

COLORREF GetSysColor(int index);

namespace mfc {

// `text` as DT_END_ELLIPSIS draws it in `width` pixels: whole when it fits,
// else as much of its start as leaves room for "...", then "...".
// `flags` are the toolkit's text flags (a mnemonic prefix takes no room).
QString EndEllipsis(const QFontMetrics &metrics, const QString &text, int width, int flags = 0);

} // namespace mfc

// The pointer's position in screen coordinates.
BOOL GetCursorPos(POINT *point);
// Whether `point` lies in `rect` (left and top edges inside, right and
// bottom edges outside).
BOOL PtInRect(const RECT *rect, POINT point);

class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) : m_color(color), m_valid(true) {}
    COLORREF Color() const { return m_color; }
    bool IsValid() const { return m_valid; }

private:
    COLORREF m_color = 0;
    bool m_valid = false;
};
