/*
 * Finds the user's folders from environment variables and otherwise falls back to fixed paths
 * under the home folder. The home folder itself comes from HOME, then from the user database, then
 * is "/". The runtime folder has no fallback, so callers must handle its absence.
 */
#include "Platform/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace Platform::UserFolders {

namespace {

std::optional<FileURL> absoluteEnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    // An empty or relative value counts as unset: "cache" is ignored, "/tmp/cache" is used.
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return FileURL(value);
}

std::optional<FileURL> userDatabaseHome() {
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* result = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, which only the null result shows.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr && result->pw_dir[0] == '/') {
        return FileURL(result->pw_dir);
    }
    return std::nullopt;
}

}  // namespace

FileURL home() {
    if (auto folder = absoluteEnvironmentPath("HOME")) return *folder;
    if (auto folder = userDatabaseHome()) return *folder;
    return FileURL("/");
}

FileURL config() {
    if (auto folder = absoluteEnvironmentPath("XDG_CONFIG_HOME")) return *folder;
    return home().appending(".config");
}

FileURL data() {
    if (auto folder = absoluteEnvironmentPath("XDG_DATA_HOME")) return *folder;
    return home().appending(".local/share");
}

FileURL cache() {
    if (auto folder = absoluteEnvironmentPath("XDG_CACHE_HOME")) return *folder;
    return home().appending(".cache");
}

FileURL state() {
    if (auto folder = absoluteEnvironmentPath("XDG_STATE_HOME")) return *folder;
    return home().appending(".local/state");
}

std::optional<FileURL> runtime() {
    return absoluteEnvironmentPath("XDG_RUNTIME_DIR");
}

}  // namespace Platform::UserFolders
