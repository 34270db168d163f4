// Device contexts for a window's own drawing. A CPaintDC made while the
// window is being painted draws on it; made at any other time it draws on a
// scratch surface, as painting a window that is not on screen shows nothing.
// Every icon drawn is also noted, so that tests can see where it went.
#pragma once

#include "win32/winuser.h"

#include <memory>
#include <vector>

class CWnd;
class QPainter;
class QPaintDevice;
class QWidget;

class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC &) = delete;
    CDC &operator=(const CDC &) = delete;

    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }

    BOOL DrawIcon(int x, int y, HICON icon);

protected:
    void begin(QWidget *target, HWND hwnd);
    void end();

private:
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QPaintDevice> m_scratch;
    HWND m_hwnd = nullptr;
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd *window);
    ~CPaintDC() override;
};

namespace mfc {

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
std::vector<DrawnIcon> DrawnIcons();
void ClearDrawnIcons();

} // namespace mfc
