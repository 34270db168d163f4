// A menu as a list of items; here only the window's system menu, which the
// framework shows itself (the title bar's own menu cannot be extended).
#pragma once

#include "win32/winuser.h"

#include <memory>
#include <string>
#include <vector>

class QPoint;
class QWidget;

#define MF_ENABLED 0x00000000L

class CMenu {
public:
    // The standard window commands: restore, move, size, minimise, close.
    static std::unique_ptr<CMenu> MakeSystemMenu();
    void ResetToSystemMenu();

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr);
    UINT EnableMenuItem(UINT id, UINT enable);

    // Shows the menu at `globalPos` (a nested loop) and returns the chosen
    // command, or 0 when the menu was dismissed.
    UINT Track(QWidget *owner, const QPoint &globalPos) const;

private:
    struct Item {
        UINT flags;
        UINT id;
        std::string text;
    };
    const Item *find(UINT item, UINT flags) const;
    std::vector<Item> m_items;
};
