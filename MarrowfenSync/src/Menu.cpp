/*
 * Converts menu kinds to and from their text names through one shared table, and builds and
 * compares menu items.
 */
#include "MarrowfenSync/Menu.h"

#include <array>
#include <utility>

namespace MarrowfenSync {

namespace {

// Both lookups read this table, so a new kind needs one row here and a larger array size.
constexpr std::array<std::pair<MenuKind, std::string_view>, 4> kindNames = {{
    {MenuKind::contextualMenuForItems, "contextualMenuForItems"},
    {MenuKind::contextualMenuForContainer, "contextualMenuForContainer"},
    {MenuKind::contextualMenuForSidebar, "contextualMenuForSidebar"},
    {MenuKind::toolbarItemMenu, "toolbarItemMenu"},
}};

}  // namespace

std::string_view rawValue(MenuKind kind) {
    for (const auto& [k, name] : kindNames) {
        if (k == kind) return name;
    }
    // A kind without a row gives an empty view, not an error.
    return {};
}

// The match is exact, case included: "ToolbarItemMenu" gives nullopt.
std::optional<MenuKind> menuKindFromRawValue(std::string_view text) {
    for (const auto& [kind, name] : kindNames) {
        if (name == text) return kind;
    }
    return std::nullopt;
}

MenuItem MenuItem::command(std::string title, int tag, std::optional<std::string> symbol) {
    MenuItem item;
    item.title = std::move(title);
    item.tag = tag;
    item.symbol = std::move(symbol);
    item.hasAction = true;
    return item;
}

// Sets neither tag nor hasAction, which keep their defaults; command() is the one that marks an
// item as runnable.
MenuItem MenuItem::withSubmenu(std::string title, std::optional<std::string> symbol, Menu submenu) {
    MenuItem item;
    item.title = std::move(title);
    item.symbol = std::move(symbol);
    item.submenu = std::move(submenu);
    return item;
}

// Items must match in number and order, each compared by the operator below.
bool operator==(const Menu& a, const Menu& b) {
    return a.title == b.title && a.items == b.items;
}

bool operator==(const MenuItem& a, const MenuItem& b) {
    return a.isSeparator == b.isSeparator && a.title == b.title && a.tag == b.tag && a.symbol == b.symbol &&
           a.hasAction == b.hasAction && a.enabled == b.enabled && a.submenu == b.submenu;
}

}  // namespace MarrowfenSync
