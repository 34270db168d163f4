// The program's resources as data: dialog templates, string table, icons and
// version data. A program links one resource set (a table object of its own)
// that registers itself before main runs; the framework looks resources up
// by id, as the resource loader does on the original platform.
#pragma once

#include "win32/types.h"

#include <initializer_list>
#include <vector>

namespace mfc {

// One control of a dialog template. Rectangles are in dialog units.
struct ControlTemplate {
    int id;
    const char *className; // "Button", "Static", "Edit", "ComboBox", "SysListView32"
    DWORD style;           // WS_CHILD | WS_VISIBLE | class styles
    int x, y, cx, cy;
    const char *text; // window text; for an icon static "#<icon id>"
};

struct DialogTemplate {
    int id;
    DWORD style;
    DWORD exStyle;
    int x, y, cx, cy;
    const char *caption;
    const char *fontFace;
    int pointSize;
    int weight;
    int charset;
    std::vector<ControlTemplate> controls; // template order = tab order
};

struct StringResource {
    UINT id;
    const char *text;
};

// One image of an icon resource: a picture file (a Qt resource path). An icon
// with several images (sizes) has one entry per image, all with its id.
struct IconResource {
    int id;
    const char *path;
    int width;
    int height;
};

struct VersionResource {
    WORD fileVersion[4];
    WORD productVersion[4];
    const char *stringBlock; // language and code page, such as "040904b0"
    std::vector<std::pair<const char *, const char *>> strings;
};

struct ResourceSet {
    std::vector<const DialogTemplate *> dialogs;
    std::vector<StringResource> strings;
    std::vector<IconResource> icons;
    const VersionResource *version = nullptr;
};

// Makes `set` the resources of the program; its data must outlive the run.
// Called from a static initialiser of the resource table object.
void RegisterResources(const ResourceSet *set);
const ResourceSet *CurrentResources();

const DialogTemplate *FindDialogTemplate(int id);
const char *FindString(UINT id);
// The image of icon `id` with the size cx by cy, or its first image.
const IconResource *FindIcon(int id, int cx = 0, int cy = 0);

} // namespace mfc
