#include "mfc/gdi.h"

#include <QApplication>
#include <QCursor>
#include <QPalette>

COLORREF GetSysColor(int index)
{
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
