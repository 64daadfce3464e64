#pragma once
// The current user's folders: the one place that decides each of them for
// the application, marrowfen-sync-host and GNOME Files' module alike, so that
// all three agree under any environment the session gives them.
//
// The XDG base-directory variables count only when they hold an absolute
// path; a relative one is ignored, as every other program of the session
// ignores it, so that all of them find the same folders.
//
// Errors: none; every folder has a fallback, and runtime() may be absent.

#include "Platform/FileURL.h"

#include <optional>

namespace Platform::UserFolders {

// $HOME when it is an absolute path; else the home folder of the user
// database (getpwuid); "/" only when there is neither.
FileURL home();
// $XDG_CONFIG_HOME, else <home>/.config: where settings and the autostart
// entries live.
FileURL config();
// $XDG_DATA_HOME, else <home>/.local/share: the Trash, the service menus.
FileURL data();
// $XDG_CACHE_HOME, else <home>/.cache.
FileURL cache();
// $XDG_STATE_HOME, else <home>/.local/state: what outlives a run without
// being a setting (the journals of file work in progress).
FileURL state();
// $XDG_RUNTIME_DIR; nullopt when it is unset or not absolute.
std::optional<FileURL> runtime();

}  // namespace Platform::UserFolders
