/*
 * Keeps a menu as a list of items (flags, command id, text) and shows it by copying each item into
 * a temporary QMenu. Items can be looked up by command or by position. Track returns the chosen
 * item's id, which it keeps in that item's action data.
 */
#include "mfc/menu.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

std::unique_ptr<CMenu> CMenu::MakeSystemMenu()
{
    auto menu = std::make_unique<CMenu>();
    menu->ResetToSystemMenu();
    return menu;
}

void CMenu::ResetToSystemMenu()
{
    // clang-format off
    m_items = {
        {MF_STRING, SC_RESTORE, "&Restore"},
        {MF_STRING, SC_MOVE, "&Move"},
        {MF_STRING, SC_SIZE, "&Size"},
        {MF_STRING, SC_MINIMIZE, "Mi&nimize"},
        {MF_SEPARATOR, 0, ""},
        {MF_STRING, SC_CLOSE, "&Close\tAlt+F4"},
    };
    // clang-format on
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCSTR text)
{
    // A separator is stored with id 0 and no text, whatever id and text were passed, so a lookup
    // by command skips it.
    if (flags & MF_SEPARATOR)
        m_items.push_back({MF_SEPARATOR, 0, ""});
    else
        m_items.push_back({flags, static_cast<UINT>(id), text ? text : ""});
    return TRUE;
}

const CMenu::Item *CMenu::find(UINT item, UINT flags) const
{
    // Position counts separators too; an index past the end gives null.
    if (flags & MF_BYPOSITION)
        return item < m_items.size() ? &m_items[item] : nullptr;
    // By command, the first item with that id that is not a separator wins.
    for (const Item &entry : m_items)
        if (!(entry.flags & MF_SEPARATOR) && entry.id == item)
            return &entry;
    return nullptr;
}

UINT CMenu::EnableMenuItem(UINT id, UINT enable)
{
    Item *entry = const_cast<Item *>(find(id, enable & MF_BYPOSITION));
    if (!entry)
        return static_cast<UINT>(-1);
    // Only the gray and disabled bits change; the old ones are returned, or -1 when no item
    // matches.
    const UINT previous = entry->flags & (MF_GRAYED | MF_DISABLED);
    entry->flags = (entry->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

UINT CMenu::Track(QWidget *owner, const QPoint &globalPos) const
{
    QMenu menu(owner);
    for (const Item &entry : m_items) {
        if (entry.flags & MF_SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(QString::fromUtf8(entry.text.c_str()));
        action->setData(entry.id);
        action->setEnabled(!(entry.flags & (MF_GRAYED | MF_DISABLED)));
    }
    QAction *chosen = menu.exec(globalPos);
    // A dismissed menu yields no action, hence 0.
    return chosen ? chosen->data().toUInt() : 0;
}
