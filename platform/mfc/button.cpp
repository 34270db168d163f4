/*
 * Sets and reads a push button's icon through the widget behind the window, storing the handle on
 * the widget so that GetIcon returns what SetIcon last stored.
 */
#include "mfc/button.h"

#include "mfc/icon.h"

#include <QPixmap>
#include <QPushButton>

HICON CButton::SetIcon(HICON icon)
{
    auto *button = qobject_cast<QPushButton *>(Widget());
    // A window whose widget is not a push button gets no icon and returns null.
    if (!button)
        return nullptr;
    const HICON previous = GetIcon();
    mfc::SetWidgetIcon(button, icon);
    const QPixmap pixmap = mfc::IconPixmap(icon);
    button->setIcon(pixmap.isNull() ? QIcon() : QIcon(pixmap));
    if (!pixmap.isNull())
        button->setIconSize(pixmap.deviceIndependentSize().toSize());
    button->update();
    return previous;
}

HICON CButton::GetIcon() const { return mfc::WidgetIcon(Widget()); }
