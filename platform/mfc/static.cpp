/*
 * Puts an icon in a label-backed static, sizing the label to the picture, and reads the icon back
 * from the handle stored on the widget.
 */
#include "mfc/static.h"

#include "mfc/icon.h"

#include <QLabel>
#include <QPixmap>

HICON CStatic::SetIcon(HICON icon)
{
    auto *label = qobject_cast<QLabel *>(Widget());
    if (!label)
        return nullptr;
    const HICON previous = GetIcon();
    mfc::SetWidgetIcon(label, icon);
    const QPixmap pixmap = mfc::IconPixmap(icon);
    // A null icon, or one with no picture, empties the label and leaves its size alone.
    if (pixmap.isNull()) {
        label->clear();
    } else {
        label->setPixmap(pixmap);
        // An icon static takes the size of its icon.
        label->resize(pixmap.deviceIndependentSize().toSize());
    }
    return previous;
}

HICON CStatic::GetIcon() const { return mfc::WidgetIcon(Widget()); }
