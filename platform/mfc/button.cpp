#include "mfc/button.h"

#include "mfc/icon.h"

#include <QPixmap>
#include <QPushButton>

namespace {
const char *const kIconProperty = "mfcIcon";
}

HICON CButton::SetIcon(HICON icon)
{
    auto *button = qobject_cast<QPushButton *>(Widget());
    if (!button)
        return nullptr;
    const HICON previous = GetIcon();
    button->setProperty(kIconProperty, QVariant::fromValue(reinterpret_cast<quintptr>(icon)));
    const QPixmap pixmap = mfc::IconPixmap(icon);
    button->setIcon(pixmap.isNull() ? QIcon() : QIcon(pixmap));
    if (!pixmap.isNull())
        button->setIconSize(pixmap.deviceIndependentSize().toSize());
    button->update();
    return previous;
}

HICON CButton::GetIcon() const
{
    QWidget *button = Widget();
    return button ? reinterpret_cast<HICON>(button->property(kIconProperty).value<quintptr>()) : nullptr;
}
