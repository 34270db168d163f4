// Builds a dialog's window and controls from its template: dialog units
// become pixels through the base units the template's font has on the
// original platform, the text is drawn in a face whose cells match that
// grid, the controls keep the template's order as tab order, the first
// control lies on top.
#pragma once

#include "mfc/resources.h"

#include <QFont>
#include <QRect>

#include <memory>

class QWidget;

namespace mfc {

class WindowData;

// The screen's logical resolution in dots per inch (96 without a screen).
int ScreenDpi();

struct DialogUnits {
    int baseX; // width of a half-width character cell of the template's font, in pixels
    int baseY; // height of a character cell of the template's font, in pixels
    // The grid the template's font has on the original platform at `dpi`:
    // fixed there, so it is not measured from the face that draws it here.
    static DialogUnits ForTemplate(const DialogTemplate &dialogTemplate, int dpi);
    static DialogUnits ForTemplate(const DialogTemplate &dialogTemplate)
    {
        return ForTemplate(dialogTemplate, ScreenDpi());
    }
    QRect toPixels(int x, int y, int cx, int cy) const;
};

// The face the dialog's text is drawn in, sized to the template's grid at
// the screen's resolution: a half-width character no wider than baseX, a
// Chinese one no wider than two of them.
QFont DialogFont(const DialogTemplate &dialogTemplate);

std::unique_ptr<WindowData> BuildDialog(const DialogTemplate &dialogTemplate, QWidget *owner);

// Focus to the first visible, enabled control with a tab stop.
void FocusFirstTabStop(WindowData &dialog);

} // namespace mfc
