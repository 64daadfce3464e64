#pragma once
// The extension's menu as the desktop's file managers show it: what a menu
// was opened on, and the menu turned into named items with submenus that
// hold the extension's items. Both file managers build their menus through
// FinderSync, so they can never show different items; this only changes
// their form (no separators, icon names instead of symbols, names that carry
// the tags, one level of submenus).

#include "MarrowfenSync/FinderSyncController.h"
#include "MarrowfenSync/Menu.h"
#include "Platform/FileURL.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenSync {

// What a file manager opened a menu on, as the extension's controller
// reports it.
struct MenuRequest {
    MenuKind kind = MenuKind::contextualMenuForItems;
    std::optional<Platform::FileURL> target;
    std::vector<Platform::FileURL> selection;

    friend bool operator==(const MenuRequest&, const MenuRequest&) = default;
};

// The menu for selected items: they are the selection, and the folder that
// holds the first of them is the target. Nothing for an empty list.
std::optional<MenuRequest> itemsRequest(std::vector<Platform::FileURL> items);
// The menu for a folder's background: that folder is the target, nothing is
// selected.
MenuRequest containerRequest(Platform::FileURL folder);
// Makes the controller report what `request` says (no Option key: the
// desktop's file managers have none for their menus).
void present(const MenuRequest& request, StaticFinderSyncController& controller);

// One entry of a file manager's menu.
struct FileManagerItem {
    // Unique among the extension's items; a command item's name carries its
    // tag (see tagOfItemName).
    std::string name;
    std::string label;
    // A desktop icon-theme name; none when the item has no image.
    std::optional<std::string> icon;
    bool sensitive = true;
    // The tag of an item that runs a command; none for items that only open
    // a submenu or show a text.
    std::optional<int> tag;
    std::vector<FileManagerItem> submenu;

    friend bool operator==(const FileManagerItem&, const FileManagerItem&) = default;
};

// The icon-theme name that stands for a symbol name; none for a symbol
// without one.
std::optional<std::string> iconName(std::string_view symbol);

// `menu` as items of a file manager's context menu: one labelled `title`
// (the toolbar item's name, as a context menu is shared by many extensions)
// whose submenu holds the plain commands, then one per submenu of `menu`,
// labelled "<title>: <submenu's title>" ("Halvane: Send To"), holding its
// items. Separators are dropped, disabled items are insensitive, and every
// item's name and every submenu's label is unique.
//
// One level of submenus: GTK's menus (GNOME Files) name a submenu's page by
// its label and, when a menu is rebuilt (GNOME Files rebuilds it for each
// folder), drop the pages of the menu's own submenus but keep those of
// submenus nested in them, so a second level would pile up stale pages
// under the same label, and the menu would open the first, stale one.
std::vector<FileManagerItem> fileManagerMenu(const Menu& menu, const std::string& title);

// The title of a submenu shown beside the extension's own item: "<title>:
// <submenu's title>" ("Halvane: Send To"). Dolphin's service menus use it too.
std::string besideTitle(std::string_view title, std::string_view submenuTitle);

// The tag a command item's name carries; none for any other name.
std::optional<int> tagOfItemName(std::string_view name);

}  // namespace MarrowfenSync
