#pragma once
// Shows menu models in Qt menus, changing a menu that is already shown in
// place: an entry that stays keeps its QAction (its text, shortcut, enabled
// state and action are updated), only the entries that came or went are
// inserted or removed, and nothing is cleared or rebuilt. A menu the user is
// reading stays open, with the keyboard on the same entry, while the state
// it shows changes; and an entry may cause a render from its own action.
//
// Titles are plain text: "&" is shown as typed, never as a mnemonic.

#include "Plinthwork/MenuBarModel.h"

#include <QList>
#include <QString>

class QMenu;
class QMenuBar;

namespace Plinthwork {

// Brings the entries of `menu` to `items` (a separator item becomes a
// separator). Entries are matched by their titles, in order; an entry whose
// title changed keeps its place and its QAction where the entries around it
// stayed. Removed entries are deleted later.
void renderItems(QMenu& menu, const QList<MenuItem>& items);

// One menu of a menu bar: its title and its entries.
struct MenuEntries {
    QString title;
    QList<MenuItem> items;
};

// Brings the menus of `bar` to `menus`: a menu whose title stays keeps its
// QMenu, rendered with renderItems; removed menus are deleted later.
void renderMenus(QMenuBar& bar, const QList<MenuEntries>& menus);

}  // namespace Plinthwork
