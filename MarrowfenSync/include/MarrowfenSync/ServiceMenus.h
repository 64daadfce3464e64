#pragma once
// Dolphin's service menus: desktop entry files in
// <data home>/kio/servicemenus/ whose actions Dolphin lists in its context
// menus, each running a program with the chosen paths. Dolphin loads no code
// of ours, so each of the extension's items becomes an action whose Exec
// line runs marrowfen-sync-host in its one-shot form (OneShot.h) with the
// item's menu kind and tag; the host builds the same menu and runs the tag.
//
// The menu on items (files and folders, paths = the selection) and the menu
// for a folder (the menu on a window's background, path = that folder).
// Dolphin gives service menus the folder itself when its background is
// clicked, exactly as when that one folder is selected, so the folder's menu
// shows in both places and is titled for the folder.
//
// Dolphin shows each service menu as one submenu of its context menu (files
// with the same submenu title share it) and nests no deeper. So on items the
// extension's plain commands make the submenu "Halvane", and each of its
// submenus a service menu of its own beside it ("Halvane: New File",
// "Halvane: Send To", "Halvane: Copy as Path"), as GNOME Files shows them
// inside "Halvane". The folder's menu "Halvane: This Folder" holds its plain
// commands, then the submenus' items, each titled with its submenu's title
// in front ("Copy as Path › File URL"). Dolphin 22.12 lists a menu's actions
// sorted by their keys with every separator in one place, so the keys sort
// in menu order with that one place after the first group. Items that only
// show a text (the Send To footer) are left out: Dolphin has no disabled
// actions.
//
// Errors: installing throws std::system_error when a file cannot be written.

#include "MarrowfenSync/FinderSync.h"
#include "Platform/FileURL.h"

#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenSync::ServiceMenus {

// The main files' names, as written into the service-menu folder; the items'
// submenus are in "marrowfen-items-<submenu>.desktop" ("…-send-to.desktop").
inline constexpr std::string_view itemsFileName = "marrowfen-items.desktop";
inline constexpr std::string_view folderFileName = "marrowfen-folder.desktop";

// The submenu titles of the two files.
inline constexpr std::string_view itemsSubmenuTitle = "Halvane";
inline constexpr std::string_view folderSubmenuTitle = "Halvane: This Folder";

struct File {
    std::string name;
    std::string contents;
};

// A string value escaped by the desktop entry rules: "\\", "\n", "\t", "\r",
// and "\s" for a space at either end (values are trimmed when read).
std::string escapeValue(std::string_view text);
// One Exec argument: quoted in double quotes when it holds a reserved
// character (with '"', '`', '$' and '\' escaped inside), and every "%"
// written "%%". The Exec value is then escaped as a string value.
std::string execArgument(std::string_view argument);

// The files for the menus FinderSync builds with `environment`, each action
// running `hostPath` as Dolphin's one-shot form (OneShot.h, "--from
// dolphin"): the items' main file, one per items' submenu, then the
// folder's file. Each names the host as its TryExec, so that Dolphin shows
// none of them once the host is gone. Items whose texts are not UTF-8 (a
// desktop entry file holds UTF-8 only) are left out.
std::vector<File> files(const std::string& hostPath,
                        FinderSyncEnvironment environment = FinderSyncEnvironment::standard());

// $XDG_DATA_HOME/kio/servicemenus, else <home>/.local/share/kio/servicemenus.
Platform::FileURL standardFolder();

// Writes the files into `folder` (created when missing), each replaced
// atomically and made executable, as Dolphin runs only executable service
// menus. A file that already holds the same text is left alone. Throws
// std::system_error when a file cannot be written.
void install(const Platform::FileURL& folder, const std::vector<File>& files);

// Whether the two main service-menu files are in `folder` and executable.
bool installed(const Platform::FileURL& folder);

}  // namespace MarrowfenSync::ServiceMenus
