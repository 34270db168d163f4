/*
 * Implements device contexts on QPainter. Each CDC owns or borrows a painter, exposes it under an
 * HDC that is the painter's address, and registers that handle so that FromHandle finds the CDC
 * until end() removes it. begin() draws on the widget only while a PaintScope marks it as being
 * painted, and otherwise on a scratch image of the widget's size. Text colour, background colour
 * and mode live on the CDC and are applied by each drawing call. Drawn icons are logged only while
 * recording is on.
 */
#include "mfc/dc.h"

#include "mfc/cstring.h"
#include "mfc/gdi.h"
#include "mfc/icon.h"
#include "mfc/wnd.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <map>
#include <utility>

namespace {
QWidget *g_painting = nullptr;
bool g_recordIcons = false;
std::vector<mfc::DrawnIcon> g_drawnIcons;
std::map<HDC, CDC *> g_contexts;

QColor toQColor(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

QRect toQRect(const RECT &rect) { return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top); }

} // namespace

// Derived destructors also call end(); the second call finds a null handle and erases nothing.
CDC::~CDC() { end(); }

void CDC::use(QPainter *painter)
{
    m_active = painter;
    // Two contexts over the same painter share one map slot, and the later one replaces the
    // earlier.
    m_hDC = reinterpret_cast<HDC>(painter);
    g_contexts[m_hDC] = this;
}

void CDC::begin(QWidget *target, HWND hwnd)
{
    m_hwnd = hwnd;
    // A scrolling control's client area is drawn on its viewport, which
    // starts below its header.
    QWidget *surface = target;
    QPoint origin;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(target)) {
        surface = area->viewport();
        // Translating by minus this offset keeps client coordinates. For example, with the
        // viewport 20 pixels below the client top, client y 25 draws at viewport y 5.
        origin = surface->pos() - target->contentsRect().topLeft();
    }
    if (surface && surface == g_painting) {
        m_painter = std::make_unique<QPainter>(surface);
        m_painter->translate(-origin);
    } else {
        const QSize size = target ? target->size() : QSize(1, 1);
        // Expanded so that the image is never empty, even for a null or zero-sized target.
        m_scratch = std::make_unique<QImage>(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        m_painter = std::make_unique<QPainter>(m_scratch.get());
    }
    if (target)
        m_painter->setFont(target->font());
    use(m_painter.get());
}

void CDC::end()
{
    // A borrowed painter (PainterDC) is not owned, so only the owned painter and scratch image are
    // freed.
    if (m_hDC)
        g_contexts.erase(m_hDC);
    m_active = nullptr;
    m_painter.reset();
    m_scratch.reset();
    m_hDC = nullptr;
}

CDC *CDC::FromHandle(HDC hDC)
{
    auto it = g_contexts.find(hDC);
    return it == g_contexts.end() ? nullptr : it->second;
}

COLORREF CDC::SetTextColor(COLORREF color) { return std::exchange(m_textColor, color); }

COLORREF CDC::GetTextColor() const { return m_textColor; }

COLORREF CDC::SetBkColor(COLORREF color) { return std::exchange(m_bkColor, color); }

COLORREF CDC::GetBkColor() const { return m_bkColor; }

int CDC::SetBkMode(int mode) { return std::exchange(m_bkMode, mode); }

int CDC::GetBkMode() const { return m_bkMode; }

CSize CDC::GetTextExtent(const CString &text) const
{
    if (!m_active)
        return CSize();
    const QFontMetrics metrics(m_active->font());
    return CSize(metrics.horizontalAdvance(QString::fromUtf8(static_cast<const char *>(text))), metrics.height());
}

void CDC::FillRect(LPCRECT rect, CBrush *brush)
{
    if (m_active && rect && brush && brush->IsValid())
        m_active->fillRect(toQRect(*rect), toQColor(brush->Color()));
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    SetBkColor(color);
    if (m_active && rect)
        m_active->fillRect(toQRect(*rect), toQColor(color));
}

void CDC::DrawFocusRect(LPCRECT rect)
{
    if (!m_active || !rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    // A dotted frame just inside the rectangle, inverted against what lies
    // under it, so that drawing it twice takes it away again.
    m_active->save();
    QPen pen(Qt::white);
    pen.setWidth(0);
    pen.setDashPattern({1.0, 1.0});
    m_active->setRenderHint(QPainter::Antialiasing, false);
    // Without XOR support the frame is drawn plain black, and drawing it again does not take it
    // away.
    if (m_active->paintEngine() && m_active->paintEngine()->hasFeature(QPaintEngine::RasterOpModes)) {
        m_active->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    } else {
        pen.setColor(Qt::black);
    }
    m_active->setPen(pen);
    m_active->setBrush(Qt::NoBrush);
    // A zero-width pen's rectangle covers width plus one pixels, so one is subtracted; a rectangle
    // from 0 to 10 draws x 0 through 9.
    m_active->drawRect(QRect(rect->left, rect->top, rect->right - rect->left - 1, rect->bottom - rect->top - 1));
    m_active->restore();
}

int CDC::DrawText(const CString &text, LPRECT rect, UINT format)
{
    if (!m_active || !rect)
        return 0;
    const QRect box = toQRect(*rect);
    const QFontMetrics metrics(m_active->font());
    // Without DT_NOPREFIX an ampersand marks the next character as a mnemonic.
    int flags = (format & DT_NOPREFIX) ? 0 : Qt::TextShowMnemonic;
    QString shown = QString::fromUtf8(static_cast<const char *>(text));
    if (format & DT_END_ELLIPSIS)
        shown = mfc::EndEllipsis(metrics, shown, std::max(0, box.width()), flags);
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        // Multi-line text always starts at the top; DT_VCENTER and DT_BOTTOM act only with
        // DT_SINGLELINE.
        flags |= Qt::AlignTop;
    }
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    m_active->save();
    const QRect bounds = m_active->boundingRect(box, flags, shown);
    if (GetBkMode() == OPAQUE)
        m_active->fillRect(bounds, toQColor(GetBkColor()));
    m_active->setPen(toQColor(GetTextColor()));
    m_active->drawText(box, flags, shown);
    m_active->restore();
    // The height of the drawn text is the result, taken from the same bounds that were filled.
    return bounds.height();
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    if (!m_active || !icon)
        return FALSE;
    m_active->drawPixmap(x, y, mfc::IconPixmap(icon));
    // The window logged is the one the context began for, so a PainterDC logs a null window.
    if (g_recordIcons)
        g_drawnIcons.push_back({m_hwnd, x, y, icon});
    return TRUE;
}

CPaintDC::CPaintDC(CWnd *window) { begin(window ? window->Widget() : nullptr, window ? window->m_hWnd : nullptr); }

CPaintDC::~CPaintDC() { end(); }

CClientDC::CClientDC(CWnd *window) { begin(window ? window->Widget() : nullptr, window ? window->m_hWnd : nullptr); }

CClientDC::~CClientDC() { end(); }

namespace mfc {

PainterDC::PainterDC(QPainter *painter) { use(painter); }

PainterDC::~PainterDC() { end(); }

// Scopes nest: the widget marked before is marked again when this scope ends.
PaintScope::PaintScope(QWidget *widget) : m_previous(g_painting) { g_painting = widget; }

PaintScope::~PaintScope() { g_painting = m_previous; }

void RecordDrawnIcons(bool record)
{
    g_recordIcons = record;
    if (!record)
        g_drawnIcons.clear();
}

// Returns a copy, so later drawing does not change a list already taken.
std::vector<DrawnIcon> DrawnIcons() { return g_drawnIcons; }

void ClearDrawnIcons() { g_drawnIcons.clear(); }

} // namespace mfc
