#pragma once
// The few words the texts use for the things of this desktop: its file
// manager, its keys, the computer and the place the application lives.
// Texts name them by placeholder ("Select files in {fileManager} and press
// {cutKey} first.") and desktopText() puts the words in, so every text of
// the application and of the extension names this desktop's things the
// same way, and a word is changed here only.
//
// Placeholders:
//   {fileManager}   "the file manager"       {FileManager}  "File manager"
//   {fileManagerNoun} "file manager"         (without the article)
//   {FileManagerTitle} "File Manager"        (in titles of menu items and buttons)
//   {computer}      "this computer"          {system}       "the system"
//   {tray}          "the system tray"        {trayMenu}     "the tray menu"
//   {cutKey} "Ctrl+X"  {copyKey} "Ctrl+C"  {pasteKey} "Ctrl+V"
//   {undoKey} "Ctrl+Z"  {goToKey} "Ctrl+L"
//
// Nothing here throws. A brace that starts no known placeholder is kept.

#include <string>
#include <string_view>

namespace MarrowfenKit::DesktopWords {

inline constexpr std::string_view fileManager = "the file manager";
inline constexpr std::string_view fileManagerNoun = "file manager";
inline constexpr std::string_view fileManagerCapitalized = "File manager";
inline constexpr std::string_view fileManagerTitle = "File Manager";
inline constexpr std::string_view computer = "this computer";
inline constexpr std::string_view system = "the system";
inline constexpr std::string_view tray = "the system tray";
inline constexpr std::string_view trayMenu = "the tray menu";

// Keys as this desktop writes them.
inline constexpr std::string_view cutKey = "Ctrl+X";
inline constexpr std::string_view copyKey = "Ctrl+C";
inline constexpr std::string_view pasteKey = "Ctrl+V";
inline constexpr std::string_view undoKey = "Ctrl+Z";
inline constexpr std::string_view goToKey = "Ctrl+L";

// `text` with each placeholder replaced by its word.
std::string desktopText(std::string_view text);

}  // namespace MarrowfenKit::DesktopWords
