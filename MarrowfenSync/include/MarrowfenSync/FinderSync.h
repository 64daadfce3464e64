#pragma once
// The file-manager extension: its toolbar item, the context menus it adds,
// and the turning of a chosen menu item into a command for the application.
//
// The extension does no file work itself. Every command item carries a tag
// that alone says what it does; when the user picks one, run() makes a
// FinderCommand of the tag, the folder the menu was opened on and the
// selection, and opens its command URL.
//
//   100 + i   New File from built-in template i
//   199       From My Templates…
//   200       Cut
//   201       Paste Cut Items Here
//   300 + i   Copy as Path in path style i
//   400       Open Terminal Here
//   401       Unblock Download…
//   402       Folder Size / Size of This Folder
//   403       Batch Rename…
//   404       Go to Path…
//   500 + i   Send To row i of the last built Send To submenu (i < 400)
//
// One FinderSync lives as long as its process, on one thread; it keeps the
// built-in templates (read once) and the rows of the last Send To submenu.

#include "MarrowfenKit/FileTemplate.h"
#include "MarrowfenKit/MarrowfenConfig.h"
#include "MarrowfenKit/SendTo.h"
#include "MarrowfenSync/FinderSyncController.h"
#include "MarrowfenSync/Menu.h"
#include "Platform/FileURL.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace MarrowfenSync {

// Where the extension gets what it shows; replaceable in tests.
struct FinderSyncEnvironment {
    // The built-in templates; asked once, on first use.
    std::function<std::vector<MarrowfenKit::FileTemplate>()> builtInTemplates;
    // The user's home folder, whose Desktop, Documents and Downloads are Send
    // To targets.
    std::function<Platform::FileURL()> home;
    // The mounted volumes, asked each time the Send To submenu is built.
    std::function<std::vector<MarrowfenKit::VolumeInfo>()> volumes;
    // The application's settings (for the Send To favourites), asked each
    // time the Send To submenu is built: the standard environment reads the
    // settings file (ConfigFile::standardURL()) each time; the application
    // hands over the copy it holds.
    std::function<MarrowfenKit::MarrowfenConfig()> settings;

    // The templates of the core library's resource bundle, the user's home
    // folder (Platform::UserFolders), the settings file's settings and the
    // live volume list.
    static FinderSyncEnvironment standard();
};

struct ToolbarImage {
    std::string symbol;
    std::string accessibilityDescription;
};

class FinderSync {
public:
    static constexpr int newFileTag = 100;
    static constexpr int myTemplatesTag = 199;
    static constexpr int cutTag = 200;
    static constexpr int pasteHereTag = 201;
    static constexpr int copyPathTag = 300;
    static constexpr int openTerminalTag = 400;
    static constexpr int unblockTag = 401;
    static constexpr int folderSizeTag = 402;
    static constexpr int renameTag = 403;
    static constexpr int goToTag = 404;
    static constexpr int sendToTag = 500;
    // The most Send To rows a submenu shows, so every Send To tag is below 900.
    static constexpr std::size_t maxSendToEntries = 400;

    // What a menu shows, derived from its kind and the selection.
    struct MenuFlags {
        bool itemsMenu = false;      // the menu for items or for the sidebar
        bool hasSelection = false;   // at least one item is selected
        bool containerMenu = false;  // the menu for a window's background or the toolbar button
        // Whether the commands that act on the selection are shown.
        bool selectionCommands() const { return itemsMenu && hasSelection; }
    };
    static MenuFlags flags(MenuKind kind, bool hasSelection);

    // Tells the controller to consult the extension for every folder ("/").
    FinderSync(FinderSyncController& controller, Workspace& workspace,
               FinderSyncEnvironment environment = FinderSyncEnvironment::standard());
    FinderSync(const FinderSync&) = delete;
    FinderSync& operator=(const FinderSync&) = delete;

    std::string toolbarItemName() const { return "Halvane"; }
    std::string toolbarItemToolTip() const { return "New file, send to, copy path, Terminal, unblock, size, rename"; }
    ToolbarImage toolbarItemImage() const { return {"folder.badge.plus", "Halvane"}; }

    // A fresh menu of `kind` for the current selection.
    Menu menu(MenuKind kind);
    // The menu for these templates and flags; builds the Send To submenu of
    // `receiver` when the selection commands are shown.
    static Menu buildMenu(const std::vector<MarrowfenKit::FileTemplate>& templates, const MenuFlags& flags,
                          FinderSync& receiver);
    // The "Send To" item with its submenu, read afresh from the settings file
    // and the mounted volumes; its rows replace sendToEntries().
    MenuItem sendToMenu();
    // The Send To row a tag stands for; nothing for a tag outside the rows of
    // the last built submenu.
    std::optional<MarrowfenKit::SendEntry> sendEntry(int tag) const;

    // The action of every command item: sends the command of the chosen item's `tag`.
    // Tags that stand for nothing, and Send To without a row or without a
    // selection, send nothing.
    void run(int tag);

    const std::vector<MarrowfenKit::FileTemplate>& builtInTemplates();
    const std::vector<MarrowfenKit::SendEntry>& sendToEntries() const { return sendToEntries_; }

private:
    FinderSyncController& controller_;
    Workspace& workspace_;
    FinderSyncEnvironment environment_;
    std::optional<std::vector<MarrowfenKit::FileTemplate>> builtInTemplates_;
    std::vector<MarrowfenKit::SendEntry> sendToEntries_;
};

}  // namespace MarrowfenSync
