#pragma once
// Dolphin's service menus: desktop entry files in
// <data home>/kio/servicemenus/ whose actions Dolphin lists in its context
// menus, each running a program with the chosen paths. Dolphin loads no code
// of ours, so each of the extension's items becomes an action whose Exec
// line runs marrowfen-sync-host in its one-shot form (OneShot.h) with the
// item's menu kind and tag; the host builds the same menu and runs the tag.
//
// Two files: one for files and folders (the menu on items, paths = the
// selection) and one for a folder (the menu on a window's background, path =
// that folder). Dolphin gives service menus the folder itself when its
// background is clicked, exactly as when that one folder is selected, so the
// second menu shows in both places and is titled for the folder.
//
// A service menu nests one submenu deep, so the extension's submenus are
// laid out inside it between separators, each item titled with its
// submenu's title in front ("Copy as Path › File URL"). Items that only show
// a text (the Send To footer) are left out: Dolphin has no disabled actions.
//
// Errors: installing throws std::system_error when a file cannot be written.

#include "MarrowfenSync/FinderSync.h"
#include "Platform/FileURL.h"

#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenSync::ServiceMenus {

// The file names, as written into the service-menu folder.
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

// The two files for the menus FinderSync builds with `environment`, each
// action running `hostPath`. Items whose texts are not UTF-8 (a desktop entry
// file holds UTF-8 only) are left out.
std::vector<File> files(const std::string& hostPath,
                        FinderSyncEnvironment environment = FinderSyncEnvironment::standard());

// $XDG_DATA_HOME/kio/servicemenus, else <home>/.local/share/kio/servicemenus.
Platform::FileURL standardFolder();

// Writes the files into `folder` (created when missing), each replaced
// atomically and made executable, as Dolphin runs only executable service
// menus. A file that already holds the same text is left alone. Throws
// std::system_error when a file cannot be written.
void install(const Platform::FileURL& folder, const std::vector<File>& files);

// Whether both service-menu files are in `folder` and executable.
bool installed(const Platform::FileURL& folder);

}  // namespace MarrowfenSync::ServiceMenus
