#pragma once
// Menus as plain data: what the extension hands the file manager when it asks
// for a context menu or the toolbar button's menu.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenSync {

// The four menus the file manager asks the extension for.
enum class MenuKind {
    contextualMenuForItems,      // on selected items in a window
    contextualMenuForContainer,  // on a window's background
    contextualMenuForSidebar,    // on an item of the sidebar
    toolbarItemMenu,             // the extension's toolbar button
};

// The case name, e.g. "toolbarItemMenu".
std::string_view rawValue(MenuKind kind);
std::optional<MenuKind> menuKindFromRawValue(std::string_view text);

struct MenuItem;

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
};

struct MenuItem {
    bool isSeparator = false;
    std::string title;
    // What the item does when chosen; 0 for items that carry no command.
    int tag = 0;
    // The name of the symbol image shown with the item; none for no image.
    std::optional<std::string> symbol;
    // Whether choosing the item runs the extension's action. Items without
    // one only open their submenu or show a text.
    bool hasAction = false;
    bool enabled = true;
    std::optional<Menu> submenu;

    static MenuItem separator() {
        MenuItem item;
        item.isSeparator = true;
        return item;
    }
    // An item that runs the action with `tag`.
    static MenuItem command(std::string title, int tag, std::optional<std::string> symbol);
    // An item that only opens `submenu`.
    static MenuItem withSubmenu(std::string title, std::optional<std::string> symbol, Menu submenu);
};

bool operator==(const Menu& a, const Menu& b);
bool operator==(const MenuItem& a, const MenuItem& b);

}  // namespace MarrowfenSync
