// Icons loaded from the program's resources by id, and the system metrics
// that size them. An HICON is a picture owned by the framework: shared icons
// (LoadIcon) live for the whole run, as on the original platform.
#pragma once

#include "win32/winuser.h"

class QIcon;
class QPixmap;
class QWidget;

int GetSystemMetrics(int index);
// The icon at the standard icon size (SM_CXICON), shared.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// IMAGE_ICON only; a size of 0 with LR_DEFAULTCOLOR takes the image's own size.
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);

namespace mfc {

// The resource id an icon was loaded from, or 0.
int IconResourceId(HICON icon);
QPixmap IconPixmap(HICON icon);
QIcon WindowIconOf(HICON big, HICON small);
// The icon a control shows, kept with its widget.
void SetWidgetIcon(QWidget *widget, HICON icon);
HICON WidgetIcon(const QWidget *widget);
// Drops the pictures before the toolkit goes; the handles stay valid.
void ReleaseIconPictures();

} // namespace mfc
