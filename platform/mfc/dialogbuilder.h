// Builds a dialog's window and controls from its template: dialog units
// become pixels through the template font's base units, the controls keep
// the template's order as tab order, the first control lies on top.
#pragma once

#include "mfc/resources.h"

#include <QFont>
#include <QRect>

#include <memory>

class QWidget;

namespace mfc {

class WindowData;

struct DialogUnits {
    int baseX; // average character width of the dialog font, in pixels
    int baseY; // character height of the dialog font, in pixels
    static DialogUnits ForFont(const QFont &font);
    QRect toPixels(int x, int y, int cx, int cy) const;
};

QFont DialogFont(const DialogTemplate &dialogTemplate);

std::unique_ptr<WindowData> BuildDialog(const DialogTemplate &dialogTemplate, QWidget *owner);

// Focus to the first visible, enabled control with a tab stop.
void FocusFirstTabStop(WindowData &dialog);

} // namespace mfc
