/*
 * Builds the context menu for a selection or a folder and turns a chosen tag into a command for
 * the application. buildMenu() gives each command a tag; run() maps the tag back, asks the
 * controller for target and selection again and opens the command's URL through the workspace.
 * Some tags are a first tag plus an index, so both sides must index the same list: the templates
 * are loaded once and kept, and the Send To rows are those of the last Send To menu built. Such a
 * menu therefore has to be built before a Send To tag is run.
 */
#include "MarrowfenSync/FinderSync.h"

#include "MarrowfenKit/ConfigFile.h"
#include "MarrowfenKit/FinderCommand.h"
#include "MarrowfenKit/PathStyle.h"
#include "MarrowfenKit/TemplateCatalog.h"
#include "Platform/UserFolders.h"

namespace MarrowfenSync {

using MarrowfenKit::FinderAction;
using MarrowfenKit::FinderCommand;
using MarrowfenKit::SendEntry;
using MarrowfenKit::SendTarget;
using Platform::FileURL;

FinderSyncEnvironment FinderSyncEnvironment::standard() {
    FinderSyncEnvironment environment;
    // Functions and not values, so that nothing is read before a menu needs it; home, settings and
    // volumes are asked for again for each Send To menu.
    environment.builtInTemplates = [] {
        return MarrowfenKit::TemplateCatalog::builtIn(MarrowfenKit::TemplateCatalog::bundledFolder());
    };
    environment.home = [] { return Platform::UserFolders::home(); };
    environment.settings = [] { return MarrowfenKit::ConfigFile::load(MarrowfenKit::ConfigFile::standardURL()); };
    environment.volumes = [] { return MarrowfenKit::SendTo::liveVolumes(); };
    return environment;
}

FinderSync::MenuFlags FinderSync::flags(MenuKind kind, bool hasSelection) {
    MenuFlags flags;
    // The sidebar menu is treated like one for items, and the toolbar menu below like one for a
    // folder.
    flags.itemsMenu = kind == MenuKind::contextualMenuForItems || kind == MenuKind::contextualMenuForSidebar;
    flags.hasSelection = hasSelection;
    flags.containerMenu = kind == MenuKind::contextualMenuForContainer || kind == MenuKind::toolbarItemMenu;
    return flags;
}

FinderSync::FinderSync(FinderSyncController& controller, Workspace& workspace, FinderSyncEnvironment environment)
    : controller_(controller), workspace_(workspace), environment_(std::move(environment)) {
    controller_.setDirectoryURLs({FileURL("/")});
}

const std::vector<MarrowfenKit::FileTemplate>& FinderSync::builtInTemplates() {
    // Loaded at the first call and then kept, so the index in a New File tag means the same
    // template in menu() and in run().
    if (!builtInTemplates_) builtInTemplates_ = environment_.builtInTemplates();
    return *builtInTemplates_;
}

Menu FinderSync::menu(MenuKind kind) {
    auto selection = controller_.selectedItemURLs();
    // No selection at all and an empty one count alike.
    bool hasSelection = selection && !selection->empty();
    return buildMenu(builtInTemplates(), flags(kind, hasSelection), *this);
}

Menu FinderSync::buildMenu(const std::vector<MarrowfenKit::FileTemplate>& templates, const MenuFlags& flags,
                           FinderSync& receiver) {
    Menu menu;
    bool selectionCommands = flags.selectionCommands();

    Menu newFile{"New File", {}};
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const auto& t = templates[i];
        // These three ids each start a new group, so the separator goes in before the template; it
        // takes no tag.
        if (t.id == "txt" || t.id == "docx" || t.id == "csv") newFile.items.push_back(MenuItem::separator());
        // i counts templates, not rows, so separators don't shift the tags: the third template
        // gets newFileTag + 2, and run() finds templates[2].
        newFile.items.push_back(MenuItem::command(t.title, newFileTag + static_cast<int>(i), t.symbol));
    }
    newFile.items.push_back(MenuItem::separator());
    newFile.items.push_back(MenuItem::command("From My Templates…", myTemplatesTag, "doc.on.doc"));
    menu.items.push_back(MenuItem::withSubmenu("New File", "doc.badge.plus", std::move(newFile)));

    if (selectionCommands) {
        menu.items.push_back(receiver.sendToMenu());
        menu.items.push_back(MenuItem::command("Cut", cutTag, "scissors"));
    }
    menu.items.push_back(MenuItem::command("Paste Cut Items Here", pasteHereTag, "arrow.right.doc.on.clipboard"));

    Menu copyPath{"Copy as Path", {}};
    for (std::size_t i = 0; i < MarrowfenKit::allPathStyles.size(); ++i) {
        copyPath.items.push_back(MenuItem::command(std::string(MarrowfenKit::title(MarrowfenKit::allPathStyles[i])),
                                                   copyPathTag + static_cast<int>(i), std::nullopt));
    }
    menu.items.push_back(MenuItem::withSubmenu("Copy as Path", "link", std::move(copyPath)));

    menu.items.push_back(MenuItem::command("Open Terminal Here", openTerminalTag, "apple.terminal"));
    if (selectionCommands) menu.items.push_back(MenuItem::command("Unblock Download…", unblockTag, "lock.open"));
    menu.items.push_back(
        MenuItem::command(selectionCommands ? "Folder Size" : "Size of This Folder", folderSizeTag, "internaldrive"));
    if (selectionCommands) {
        menu.items.push_back(MenuItem::command("Batch Rename…", renameTag, "character.cursor.ibeam"));
    }
    if (flags.containerMenu) menu.items.push_back(MenuItem::command("Go to Path…", goToTag, "arrow.right.circle"));
    return menu;
}

MenuItem FinderSync::sendToMenu() {
    // The application keeps the settings; they are only read here.
    FileURL home = environment_.home();
    const MarrowfenKit::MarrowfenConfig config = environment_.settings();
    auto rows = MarrowfenKit::SendTo::entries(home, MarrowfenKit::SendTo::favoriteFolders(config.sendToFavorites),
                                              environment_.volumes());
    // Cutting the rows to maxSendToEntries, from the end, keeps every tag given out below the
    // upper limit that run() checks.
    if (rows.size() > maxSendToEntries) rows.erase(rows.begin() + maxSendToEntries, rows.end());
    sendToEntries_ = std::move(rows);

    Menu submenu{"Send To", {}};
    for (std::size_t i = 0; i < sendToEntries_.size(); ++i) {
        const auto& row = sendToEntries_[i];
        // A separator goes where the group changes from one row to the next, not before the first
        // row.
        if (i > 0 && sendToEntries_[i - 1].group != row.group) submenu.items.push_back(MenuItem::separator());
        submenu.items.push_back(MenuItem::command(row.title, sendToTag + static_cast<int>(i), row.symbol));
    }
    submenu.items.push_back(MenuItem::separator());
    MenuItem footer;
    // The file managers pass no modifier keys to a menu item, so no key
    // turns a copy into a move here: the footer only says which it is.
    footer.title = config.sendToMoves ? "Moves files" : "Copies files";
    footer.enabled = false;
    submenu.items.push_back(std::move(footer));
    return MenuItem::withSubmenu("Send To", "paperplane", std::move(submenu));
}

std::optional<SendEntry> FinderSync::sendEntry(int tag) const {
    // Only tags of the Send To range index the rows.
    if (tag < sendToTag) return std::nullopt;
    // The tag is not below sendToTag here, so the difference can't be negative and the cast can't
    // turn it into a huge index.
    auto index = static_cast<std::size_t>(tag - sendToTag);
    if (index >= sendToEntries_.size()) return std::nullopt;
    return sendToEntries_[index];
}

void FinderSync::run(int tag) {
    auto target = controller_.targetedURL();
    auto selection = controller_.selectedItemURLs().value_or(std::vector<FileURL>{});
    const auto& templates = builtInTemplates();
    const int templateCount = static_cast<int>(templates.size());
    const int styleCount = static_cast<int>(MarrowfenKit::allPathStyles.size());

    FinderAction action;
    std::optional<std::string> option;
    std::vector<FileURL> items;
    bool alternate = false;

    if (tag >= newFileTag && tag < newFileTag + templateCount) {
        action = FinderAction::newFile;
        option = templates[static_cast<std::size_t>(tag - newFileTag)].id;
    } else if (tag == myTemplatesTag) {
        action = FinderAction::myTemplates;
    } else if (tag == cutTag || tag == pasteHereTag) {
        action = tag == cutTag ? FinderAction::cut : FinderAction::pasteHere;
        items = selection;
    } else if (tag >= copyPathTag && tag < copyPathTag + styleCount) {
        action = FinderAction::copyPath;
        auto style = MarrowfenKit::allPathStyles[static_cast<std::size_t>(tag - copyPathTag)];
        option = std::string(MarrowfenKit::rawValue(style));
        items = selection;
    } else if (tag >= openTerminalTag && tag <= goToTag) {
        // The order has to follow the tags from openTerminalTag to goToTag without gaps:
        // openTerminalTag + 2 picks folderSize.
        static constexpr FinderAction actions[] = {FinderAction::openTerminal, FinderAction::unblock,
                                                   FinderAction::folderSize, FinderAction::rename, FinderAction::goTo};
        action = actions[tag - openTerminalTag];
        // Go to Path… works on the folder alone, so its command carries no items.
        if (action != FinderAction::goTo) items = selection;
    } else if (tag >= sendToTag && tag < sendToTag + static_cast<int>(maxSendToEntries)) {
        auto row = sendEntry(tag);
        // A row the last menu didn't have, or a selection gone since, ends here without a command.
        if (!row || selection.empty()) return;
        action = FinderAction::sendTo;
        option = row->target.option();
        items = selection;
        alternate = controller_.optionKeyHeld();
    } else {
        // A tag outside every range is ignored; action would otherwise be used without a value.
        return;
    }

    FinderCommand command(action, std::move(option), std::move(target), std::move(items), alternate);

    bool activates = false;
    switch (command.action) {
    case FinderAction::myTemplates:
    case FinderAction::unblock:
    case FinderAction::rename:
    case FinderAction::goTo:
        activates = true;
        break;
    case FinderAction::sendTo:
        // Of the Send To targets only mail and airDrop ask for activation; for the others the
        // command is opened with activates false.
        activates = command.option == SendTarget::mail().option() || command.option == SendTarget::airDrop().option();
        break;
    default:
        activates = false;
        break;
    }
    workspace_.open(command.url(), activates);
}

}  // namespace MarrowfenSync
