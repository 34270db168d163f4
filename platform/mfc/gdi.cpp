/*
 * Answers the program's system-colour, pointer-position and point-in-rectangle queries from the
 * toolkit's palette and cursor. It also shortens text for DT_END_ELLIPSIS by a binary search over
 * prefix lengths, measured with the caller's font metrics.
 */
#include "mfc/gdi.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QPalette>

COLORREF GetSysColor(int index)
{
    // Any index without a case of its own answers with the Window role's colour.
    QPalette::ColorRole role = QPalette::Window;
    switch (index) {
    case COLOR_WINDOW:
        role = QPalette::Base;
        break;
    case COLOR_WINDOWTEXT:
        role = QPalette::Text;
        break;
    case COLOR_HIGHLIGHT:
        role = QPalette::Highlight;
        break;
    case COLOR_HIGHLIGHTTEXT:
        role = QPalette::HighlightedText;
        break;
    case COLOR_BTNFACE:
        role = QPalette::Button;
        break;
    default:
        break;
    }
    // Always the Active colour group, so the answer does not change with which window has the
    // focus.
    const QColor color = QApplication::palette().color(QPalette::Active, role);
    return RGB(color.red(), color.green(), color.blue());
}

BOOL GetCursorPos(POINT *point)
{
    if (!point)
        return FALSE;
    const QPoint position = QCursor::pos();
    *point = POINT{position.x(), position.y()};
    return TRUE;
}

BOOL PtInRect(const RECT *rect, POINT point)
{
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

namespace mfc {

QString EndEllipsis(const QFontMetrics &metrics, const QString &text, int width, int flags)
{
    const auto fits = [&](const QString &shown) { return metrics.size(flags, shown).width() <= width; };
    if (fits(text))
        return text;
    // Three full stops, not the toolkit's ellipsis character: a Chinese
    // face draws that one as raised dots.
    const QString dots = QStringLiteral("...");
    // The longest start that fits with the dots; a start never ends inside
    // a surrogate pair.
    qsizetype low = 0;
    // Searches prefix lengths 0 to size-1, since the whole text is already known not to fit. For
    // 10 characters it tries 5 first, then moves up or down, keeping the longest length whose
    // prefix plus dots fits.
    qsizetype high = text.size() - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fits(text.left(middle) + dots))
            low = middle;
        else
            high = middle - 1;
    }
    if (low > 0 && text.at(low - 1).isHighSurrogate())
        --low;
    return text.left(low) + dots;
}

} // namespace mfc
