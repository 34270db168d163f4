/*
 * Finds a command's handler by walking a chain of message maps, from the most derived class's map
 * through each base map, and runs the first entry that matches.
 */
#include "mfc/cmdtarget.h"

const mfc::MessageMap *CCmdTarget::GetThisMessageMap()
{
    static const mfc::MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
    static const mfc::MessageMap map{nullptr, entries};
    return &map;
}

const mfc::MessageMap *CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const mfc::MessageMapEntry *CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const
{
    for (const mfc::MessageMap *map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        // An entry list ends at its first entry without a thunk, so the root map's single entry
        // only terminates it.
        for (const mfc::MessageMapEntry *entry = map->entries; entry->thunk; ++entry) {
            if (entry->message == message && entry->code == code && entry->id == id)
                return entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code)
{
    const mfc::MessageMapEntry *entry = FindEntry(WM_COMMAND, static_cast<UINT>(code), id);
    if (!entry)
        return FALSE;
    // Commands carry no parameters, so the thunk gets zero for both.
    entry->thunk(this, 0, 0);
    return TRUE;
}
