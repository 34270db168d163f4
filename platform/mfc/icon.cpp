/*
 * Loads icon pictures by resource id, scales them to the size asked for and hands out HICON
 * pointers to records kept in one process-wide list, so a handle stays usable after its picture is
 * released. LoadIcon caches one standard-size icon per id, while LoadImage makes a new record on
 * each call. A widget carries its icon as a property holding the handle's address.
 */
#include "mfc/icon.h"

#include "mfc/resources.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <map>
#include <memory>
#include <utility>
#include <vector>

struct HICON__ {
    int resourceId;
    QPixmap pixmap;
};

namespace {
// Every icon handed out stays valid until the program ends.
std::vector<std::unique_ptr<HICON__>> &allIcons()
{
    static std::vector<std::unique_ptr<HICON__>> icons;
    return icons;
}

// A size of 0 or less takes the resource's own size in that dimension, and a picture of any other
// size is scaled smoothly without keeping its aspect. For example, a 48 by 48 resource asked for
// at 32 by 0 becomes 32 by 48.
HICON makeIcon(int id, int cx, int cy)
{
    const mfc::IconResource *resource = mfc::FindIcon(id, cx, cy);
    if (!resource)
        return nullptr;
    QPixmap pixmap(QString::fromUtf8(resource->path));
    if (pixmap.isNull())
        return nullptr;
    if (cx <= 0)
        cx = resource->width;
    if (cy <= 0)
        cy = resource->height;
    if (pixmap.width() != cx || pixmap.height() != cy)
        pixmap = pixmap.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    allIcons().push_back(std::make_unique<HICON__>(HICON__{id, pixmap}));
    return allIcons().back().get();
}

// Only an integer resource name carries an id; a string name maps to 0.
int resourceIdOf(LPCSTR name) { return IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<uintptr_t>(name)) : 0; }
} // namespace

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXSCREEN:
    case SM_CYSCREEN:
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QSize size = screen->size();
            return index == SM_CXSCREEN ? size.width() : size.height();
        }
        return 0;
    default:
        return 0;
    }
}

HICON LoadIcon(HINSTANCE, LPCSTR name)
{
    // A failed load is not cached, so the next call for the same id tries again.
    static std::map<int, HICON> shared;
    const int id = resourceIdOf(name);
    auto it = shared.find(id);
    if (it != shared.end())
        return it->second;
    HICON icon = makeIcon(id, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    if (icon)
        shared[id] = icon;
    return icon;
}

HANDLE LoadImage(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (type != IMAGE_ICON)
        return nullptr;
    if (flags & LR_DEFAULTSIZE) {
        if (cx == 0)
            cx = GetSystemMetrics(SM_CXICON);
        if (cy == 0)
            cy = GetSystemMetrics(SM_CYICON);
    }
    return makeIcon(resourceIdOf(name), cx, cy);
}

namespace mfc {

int IconResourceId(HICON icon) { return icon ? icon->resourceId : 0; }

QPixmap IconPixmap(HICON icon) { return icon ? icon->pixmap : QPixmap(); }

QIcon WindowIconOf(HICON big, HICON small)
{
    QIcon icon;
    if (big)
        icon.addPixmap(big->pixmap);
    if (small)
        icon.addPixmap(small->pixmap);
    return icon;
}

namespace {
const char *const kIconProperty = "mfcIcon";
}

void SetWidgetIcon(QWidget *widget, HICON icon)
{
    // The handle's address is stored as an integer; WidgetIcon turns it back, and a property never
    // set reads as 0 and so gives null.
    widget->setProperty(kIconProperty, QVariant::fromValue(reinterpret_cast<quintptr>(icon)));
}

HICON WidgetIcon(const QWidget *widget)
{
    return widget ? reinterpret_cast<HICON>(widget->property(kIconProperty).value<quintptr>()) : nullptr;
}

void ReleaseIconPictures()
{
    for (auto &icon : allIcons())
        icon->pixmap = QPixmap();
}

} // namespace mfc
