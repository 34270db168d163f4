/*
 * Keeps the one registered ResourceSet and looks dialog templates, strings and icons up in it by
 * id, each with a linear scan in table order. Every lookup returns null when no set is registered
 * or no entry matches.
 */
#include "mfc/resources.h"

namespace mfc {

namespace {
// A function-local static, so a resource table registering from its own static initialiser finds
// the slot ready, whatever order the translation units initialise in.
const ResourceSet *&current()
{
    static const ResourceSet *set = nullptr;
    return set;
}
} // namespace

void RegisterResources(const ResourceSet *set) { current() = set; }

const ResourceSet *CurrentResources() { return current(); }

const DialogTemplate *FindDialogTemplate(int id)
{
    if (const ResourceSet *set = current()) {
        for (const DialogTemplate *dialog : set->dialogs)
            if (dialog->id == id)
                return dialog;
    }
    return nullptr;
}

const char *FindString(UINT id)
{
    if (const ResourceSet *set = current()) {
        for (const StringResource &string : set->strings)
            if (string.id == id)
                return string.text;
    }
    return nullptr;
}

// An image of exactly cx by cy wins; otherwise the first image with the id is returned. For
// example, asking for 32 by 32 when the icon has 16 by 16 and 48 by 48 images gives the 16 by 16
// one.
const IconResource *FindIcon(int id, int cx, int cy)
{
    const IconResource *first = nullptr;
    if (const ResourceSet *set = current()) {
        for (const IconResource &icon : set->icons) {
            if (icon.id != id)
                continue;
            if (icon.width == cx && icon.height == cy)
                return &icon;
            if (!first)
                first = &icon;
        }
    }
    return first;
}

} // namespace mfc
