#pragma once
// The current user's folders.
//
// Errors: none; every folder has a fallback, and runtime() may be absent.

#include "Platform/FileURL.h"

namespace Platform::UserFolders {

// The home folder from the user database (getpwuid), not from $HOME, so
// every process of the user finds the same one. Without an entry there (or
// one without an absolute home), $HOME when it is an absolute path; "/"
// only when there is neither.
FileURL home();
// $XDG_CACHE_HOME when it is an absolute path, else <home>/.cache.
FileURL cache();
// $XDG_DATA_HOME when it is an absolute path, else <home>/.local/share.
FileURL data();
// $XDG_RUNTIME_DIR when set to an absolute path; nullopt otherwise.
std::optional<FileURL> runtime();

}  // namespace Platform::UserFolders
