// Device contexts for a window's own drawing. A CPaintDC made while the
// window is being painted draws on it; made at any other time it draws on a
// scratch surface, as painting a window that is not on screen shows nothing.
// Every icon drawn is also noted, so that tests can see where it went.
#pragma once

#include "mfc/rect.h"
#include "win32/commctrl.h"
#include "win32/winuser.h"

#include <memory>
#include <vector>

class CBrush;
class CString;
class CWnd;
class QPainter;
class QPaintDevice;
class QWidget;

namespace mfc {
class PainterDC;
}

class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC &) = delete;
    CDC &operator=(const CDC &) = delete;

    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }

    BOOL DrawIcon(int x, int y, HICON icon);

    // The device context behind a handle, while it exists.
    static CDC *FromHandle(HDC hDC);

    // Text and fills, with the GDI's rules: a rectangle excludes its right
    // and bottom edges; text is drawn in the text colour, over the
    // background colour only in the opaque background mode.
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    CSize GetTextExtent(const CString &text) const;
    void FillRect(LPCRECT rect, CBrush *brush);
    // Leaves `color` as the background colour, as the framework's does.
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void DrawFocusRect(LPCRECT rect);
    int DrawText(const CString &text, LPRECT rect, UINT format);

protected:
    void begin(QWidget *target, HWND hwnd);
    void end();

private:
    friend class mfc::PainterDC;
    void use(QPainter *painter);

    QPainter *m_active = nullptr;
    COLORREF m_textColor = 0x000000;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = 2; // opaque
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QPaintDevice> m_scratch;
    HWND m_hwnd = nullptr;
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd *window);
    ~CPaintDC() override;
};

// Draws on a window's client area outside its paint handling.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd *window);
    ~CClientDC() override;
};

namespace mfc {

// A device context over a painter that a control's own painting holds (the
// notifications of a list's custom draw hand it out).
class PainterDC : public CDC {
public:
    explicit PainterDC(QPainter *painter);
    ~PainterDC() override;
};

// Marks the widget that the toolkit is painting right now.
class PaintScope {
public:
    explicit PaintScope(QWidget *widget);
    ~PaintScope();

private:
    QWidget *m_previous;
};

struct DrawnIcon {
    HWND window;
    int x;
    int y;
    HICON icon;
};
// Every icon drawn since a test asked for the record; nothing is kept unless
// asked for, and stopping drops the record.
void RecordDrawnIcons(bool record);
std::vector<DrawnIcon> DrawnIcons();
void ClearDrawnIcons();

} // namespace mfc
