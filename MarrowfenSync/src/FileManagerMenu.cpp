/*
 * Turns the menu model into the form the file managers' extension shows, and item names back into
 * tags. itemsRequest() or containerRequest() describes what was clicked, present() hands that to
 * the controller, and fileManagerMenu() converts a finished menu through convert(). A command's
 * tag travels inside its name, where tagOfItemName() finds it again, so both sides must agree on
 * runPrefix.
 */
#include "MarrowfenSync/FileManagerMenu.h"

#include <array>
#include <charconv>
#include <utility>

namespace MarrowfenSync {

namespace {

// Names of the extension's items: "MarrowfenSync::run-<tag>" for command
// items, "MarrowfenSync::<title>" for the item of the plain commands, and
// "MarrowfenSync::menu-<position>" for the rest, where the position is the
// path of indexes in the extension's menu ("1.3").
constexpr std::string_view namePrefix = "MarrowfenSync::";
constexpr std::string_view runPrefix = "MarrowfenSync::run-";

struct SymbolIcon {
    std::string_view symbol;
    std::string_view icon;
};

// Every symbol the menus use, with the nearest standard icon name.
constexpr std::array<SymbolIcon, 28> symbolIcons = {{
    {"doc.badge.plus", "document-new"},
    {"folder.badge.plus", "folder-new"},
    {"doc.on.doc", "edit-copy"},
    {"scissors", "edit-cut"},
    {"arrow.right.doc.on.clipboard", "edit-paste"},
    {"link", "insert-link"},
    {"apple.terminal", "utilities-terminal"},
    {"terminal", "utilities-terminal"},
    {"lock.open", "changes-allow"},
    {"internaldrive", "drive-harddisk"},
    {"character.cursor.ibeam", "insert-text"},
    {"arrow.right.circle", "go-jump"},
    {"paperplane", "document-send"},
    {"folder", "folder"},
    {"doc.plaintext", "text-x-generic"},
    {"text.document", "text-x-generic"},
    {"doc.richtext", "x-office-document"},
    {"doc.text", "x-office-document"},
    {"tablecells", "x-office-spreadsheet"},
    {"tablecells.badge.ellipsis", "x-office-spreadsheet"},
    {"rectangle.on.rectangle", "x-office-presentation"},
    {"chevron.left.forwardslash.chevron.right", "text-html"},
    {"doc.zipper", "package-x-generic"},
    {"envelope", "mail-send"},
    {"dot.radiowaves.up.forward", "network-wireless"},
    {"menubar.dock.rectangle", "user-desktop"},
    {"arrow.down.circle", "folder-download"},
    {"externaldrive", "drive-removable-media"},
}};

FileManagerItem convert(const MenuItem& item, const std::string& position) {
    FileManagerItem out;
    out.label = item.title;
    // A symbol missing from symbolIcons gives no icon; the item is kept.
    if (item.symbol) out.icon = iconName(*item.symbol);
    out.sensitive = item.enabled;
    if (item.hasAction) {
        out.tag = item.tag;
        out.name = std::string(runPrefix) + std::to_string(item.tag);
    } else {
        out.name = std::string(namePrefix) + "menu-" + position;
    }
    if (item.submenu) {
        std::size_t index = 0;
        for (const auto& child : item.submenu->items) {
            if (child.isSeparator) continue;
            // index counts only the children that are kept: in a submenu at position "0", an
            // entry, a separator and another entry get the positions 0.0 and 0.1.
            out.submenu.push_back(convert(child, position + "." + std::to_string(index++)));
        }
    }
    return out;
}

}  // namespace

std::optional<MenuRequest> itemsRequest(std::vector<Platform::FileURL> items) {
    if (items.empty()) return std::nullopt;
    MenuRequest request;
    request.kind = MenuKind::contextualMenuForItems;
    // The first item's folder stands for all, also when the items come from several folders.
    request.target = items.front().deletingLastPathComponent();
    request.selection = std::move(items);
    return request;
}

MenuRequest containerRequest(Platform::FileURL folder) {
    MenuRequest request;
    request.kind = MenuKind::contextualMenuForContainer;
    request.target = std::move(folder);
    return request;
}

void present(const MenuRequest& request, StaticFinderSyncController& controller) {
    controller.target = request.target;
    controller.selection = request.selection;
    controller.optionKey = false;
}

std::optional<std::string> iconName(std::string_view symbol) {
    for (const auto& entry : symbolIcons) {
        if (entry.symbol == symbol) return std::string(entry.icon);
    }
    return std::nullopt;
}

std::vector<FileManagerItem> fileManagerMenu(const Menu& menu, const std::string& title) {
    Menu commands{menu.title, {}};
    for (const auto& item : menu.items) {
        // Plain commands are gathered here in their order; submenus get an item of their own in
        // the loop below, so neither shows twice.
        if (!item.submenu) commands.items.push_back(item);
    }
    // "c" can't clash with the groups' positions below, which are numbers. The name convert()
    // gives is replaced at once by one made from the title.
    FileManagerItem main = convert(MenuItem::withSubmenu(title, std::nullopt, commands), "c");
    main.name = std::string(namePrefix) + title;
    std::vector<FileManagerItem> out{std::move(main)};
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItem& item = menu.items[i];
        if (!item.submenu) continue;
        // i counts all entries of the menu, commands too, so positions may have gaps: with
        // submenus at 0, 1 and 4, the last one has position "4", not "2".
        FileManagerItem group = convert(item, std::to_string(i));
        group.label = besideTitle(title, item.title);
        out.push_back(std::move(group));
    }
    return out;
}

std::string besideTitle(std::string_view title, std::string_view submenuTitle) {
    std::string out(title);
    out += ": ";
    out += submenuTitle;
    return out;
}

std::optional<int> tagOfItemName(std::string_view name) {
    if (!name.starts_with(runPrefix)) return std::nullopt;
    name.remove_prefix(runPrefix.size());
    int tag = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), tag);
    // The whole rest of the name has to be a number that fits an int: "run-200" gives 200, while
    // "run-", "run-20x" and "run--5" give nothing. name.empty() is tested before name[0] is read.
    if (error != std::errc() || end != name.data() + name.size() || name.empty() || name[0] == '-') {
        return std::nullopt;
    }
    return tag;
}

}  // namespace MarrowfenSync
