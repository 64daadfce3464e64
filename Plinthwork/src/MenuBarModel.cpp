/*
 * Holds a menu bar as plain data, menus made of named groups of items, and turns it into the
 * entries shown in a QMenuBar. The standard menus start with empty groups that serve as places for
 * edits; the edits, made directly or as Commands through apply, find their place by group name.
 * Nothing reaches a bar until render is called, so a change made after a render needs another one.
 * Rendering leaves the model unchanged and can be repeated.
 */
#include "Plinthwork/MenuBarModel.h"

#include "Plinthwork/MenuRendering.h"

#include <algorithm>

namespace Plinthwork {

namespace {

// Separators don't count, so a menu holding nothing else is treated as empty and left out by
// render.
bool hasItems(const Menu& menu) {
    return std::any_of(menu.groups.begin(), menu.groups.end(), [](const CommandGroup& group) {
        return std::any_of(group.items.begin(), group.items.end(),
                           [](const MenuItem& item) { return item.kind == MenuItem::Kind::action; });
    });
}

}  // namespace

MenuItem MenuItem::button(QString title, QKeySequence shortcut, std::function<void()> action) {
    MenuItem item;
    item.title = std::move(title);
    item.shortcut = std::move(shortcut);
    item.action = std::move(action);
    return item;
}

MenuItem MenuItem::separatorItem() {
    MenuItem item;
    item.kind = Kind::separator;
    return item;
}

// Every group starts without items, so rendering this model unedited shows no menus at all.
MenuBarModel MenuBarModel::standard(const QString& appName) {
    auto groups = [](std::initializer_list<QString> names) {
        QList<CommandGroup> list;
        for (const auto& name : names) list.append(CommandGroup{name, {}});
        return list;
    };
    MenuBarModel model;
    model.menus_ = {
        {appName, groups({Placement::appInfo, Placement::appSettings, Placement::appTermination})},
        {QStringLiteral("File"),
         groups({Placement::newItem, Placement::saveItem, Placement::importExport, Placement::printItem})},
        {QStringLiteral("Edit"), groups({Placement::undoRedo, Placement::pasteboard, Placement::textEditing})},
        {QStringLiteral("View"), groups({Placement::toolbar, Placement::sidebar})},
        {QStringLiteral("Window"),
         groups({Placement::windowSize, Placement::windowArrangement, Placement::windowList})},
        {QStringLiteral("Help"), groups({Placement::help})},
    };
    return model;
}

std::optional<MenuBarModel::Where> MenuBarModel::find(const QString& group) const {
    // Groups made by the insert functions and addMenu have an empty name; without this check an
    // empty target would match the first of them.
    if (group.isEmpty()) return std::nullopt;
    for (qsizetype m = 0; m < menus_.size(); ++m) {
        const auto& groups = menus_[m].groups;
        for (qsizetype g = 0; g < groups.size(); ++g) {
            // The first match wins. The indexes hold only until a menu or group is inserted.
            if (groups[g].name == group) return Where{m, g};
        }
    }
    return std::nullopt;
}

bool MenuBarModel::replace(const QString& group, QList<MenuItem> items) {
    auto where = find(group);
    if (!where) return false;
    // The group keeps its name, so later edits still find it. An empty list clears the group, and
    // render then skips it.
    menus_[where->menu].groups[where->group].items = std::move(items);
    return true;
}

bool MenuBarModel::insertBefore(const QString& group, QList<MenuItem> items) {
    auto where = find(group);
    if (!where) return false;
    // Repeated inserts before one target stay in call order: A, then B, gives A, B, target.
    menus_[where->menu].groups.insert(where->group, CommandGroup{{}, std::move(items)});
    return true;
}

bool MenuBarModel::insertAfter(const QString& group, QList<MenuItem> items) {
    auto where = find(group);
    if (!where) return false;
    // Repeated inserts after one target end up in reverse: A, then B, gives target, B, A, because
    // each goes directly behind the target.
    menus_[where->menu].groups.insert(where->group + 1, CommandGroup{{}, std::move(items)});
    return true;
}

void MenuBarModel::addMenu(const QString& title, QList<MenuItem> items) {
    auto window = std::find_if(menus_.begin(), menus_.end(), [](const Menu& m) {
        return std::any_of(m.groups.begin(), m.groups.end(),
                           [](const CommandGroup& g) { return g.name == Placement::windowSize; });
    });
    // The new menu goes before the one holding the windowSize group, which in the standard model
    // puts it between View and Window. Without such a group the search yields end() and the menu
    // is appended. An existing menu of the same title is not merged with it.
    menus_.insert(window, Menu{title, {CommandGroup{{}, std::move(items)}}});
}

MenuBarModel& MenuBarModel::apply(const Commands& commands) {
    // Edits run in order, each seeing the results of those before it. One whose target group isn't
    // found is skipped silently, since the returned bool is not used here.
    for (const auto& edit : commands) {
        switch (edit.kind) {
        case CommandEdit::Kind::insertBefore:
            insertBefore(edit.target, edit.items);
            break;
        case CommandEdit::Kind::insertAfter:
            insertAfter(edit.target, edit.items);
            break;
        case CommandEdit::Kind::replace:
            replace(edit.target, edit.items);
            break;
        case CommandEdit::Kind::addMenu:
            addMenu(edit.target, edit.items);
            break;
        }
    }
    return *this;
}

const Menu* MenuBarModel::menu(const QString& title) const {
    for (const auto& m : menus_) {
        // Points into the model's own list, so the pointer must not be kept across an edit.
        if (m.title == title) return &m;
    }
    return nullptr;
}

const CommandGroup* MenuBarModel::group(const QString& name) const {
    auto where = find(name);
    // As with menu, the pointer is good only until the model is next changed.
    return where ? &menus_[where->menu].groups[where->group] : nullptr;
}

std::optional<QString> MenuBarModel::menuOf(const QString& group) const {
    auto where = find(group);
    if (!where) return std::nullopt;
    return menus_[where->menu].title;
}

void MenuBarModel::render(QMenuBar& bar) const {
    QList<MenuEntries> shown;
    for (const auto& model : menus_) {
        if (!hasItems(model)) continue;
        MenuEntries entries{model.title, {}};
        for (const auto& group : model.groups) {
            if (group.items.isEmpty()) continue;
            // Added only between groups that have items, so none leads or trails: groups of 2, 0
            // and 1 items give item, item, separator, item.
            if (!entries.items.isEmpty()) entries.items.append(MenuItem::separatorItem());
            entries.items.append(group.items);
        }
        shown.append(std::move(entries));
    }
    // Called even when the list is empty, so that menus which lost their last item also leave the
    // bar.
    renderMenus(bar, shown);
}

}  // namespace Plinthwork
