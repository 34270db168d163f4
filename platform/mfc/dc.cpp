#include "mfc/dc.h"

#include "mfc/icon.h"
#include "mfc/wnd.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {
QWidget *g_painting = nullptr;
std::vector<mfc::DrawnIcon> g_drawnIcons;
} // namespace

CDC::~CDC() { end(); }

void CDC::begin(QWidget *target, HWND hwnd)
{
    m_hwnd = hwnd;
    if (target && target == g_painting) {
        m_painter = std::make_unique<QPainter>(target);
    } else {
        const QSize size = target ? target->size() : QSize(1, 1);
        m_scratch = std::make_unique<QImage>(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        m_painter = std::make_unique<QPainter>(m_scratch.get());
    }
    m_hDC = reinterpret_cast<HDC>(m_painter.get());
}

void CDC::end()
{
    m_painter.reset();
    m_scratch.reset();
    m_hDC = nullptr;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    if (!m_painter || !icon)
        return FALSE;
    m_painter->drawPixmap(x, y, mfc::IconPixmap(icon));
    g_drawnIcons.push_back({m_hwnd, x, y, icon});
    return TRUE;
}

CPaintDC::CPaintDC(CWnd *window) { begin(window ? window->Widget() : nullptr, window ? window->m_hWnd : nullptr); }

CPaintDC::~CPaintDC() { end(); }

namespace mfc {

PaintScope::PaintScope(QWidget *widget) : m_previous(g_painting) { g_painting = widget; }

PaintScope::~PaintScope() { g_painting = m_previous; }

std::vector<DrawnIcon> DrawnIcons() { return g_drawnIcons; }

void ClearDrawnIcons() { g_drawnIcons.clear(); }

} // namespace mfc
