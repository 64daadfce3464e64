#pragma once
// The settings file: where it is, reading it (never fails) and writing it
// (atomically; failures are thrown).
//
// The file is "config.json" in "<config folder>/Marrowfen/", beside the
// user's Templates folder. The application, the host and GNOME Files' module
// all take the config folder from Platform::UserFolders::config()
// ($XDG_CONFIG_HOME, else ~/.config), so they agree on it; settings already
// in ~/.config/Marrowfen/ stay where they are while the variable is unset.
//
// A file that does not read cleanly still loads (the defaults stand in for
// what was not understood), but its bytes are never lost: before the
// application first writes over it, keepAside() keeps it beside the
// settings. A settings file that is a symbolic link stays one: saving
// writes the file it leads to. A file over maxFileBytes is not read.
//
// Errors: load, read and decode never throw; encode, save and keepAside
// throw the platform's std::system_error.

#include "MarrowfenKit/MarrowfenConfig.h"
#include "Platform/FileURL.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace MarrowfenKit::ConfigFile {

// The largest settings file read; a larger one loads as the defaults.
inline constexpr std::size_t maxFileBytes = 1024 * 1024;

// <config folder>/Marrowfen/config.json
Platform::FileURL inConfigFolder(const Platform::FileURL& configFolder);
// The file of a home folder whose config folder is the default one:
// <home>/.config/Marrowfen/config.json
Platform::FileURL standardURL(const Platform::FileURL& home);
// The current user's file, in Platform::UserFolders::config().
Platform::FileURL standardURL();

// How the file read.
enum class Reading {
    missing,     // no file, or an empty one: the defaults, nothing to keep
    clean,       // every key there was understood
    unreadable,  // unreadable, too large, not JSON, undecodable, or read only
                 // partly: defaults stand in for what was not understood
};

struct Loaded {
    MarrowfenConfig config;
    Reading reading;
};

// The settings in the file and how it read.
Loaded read(const Platform::FileURL& url);
// The settings alone: a missing or unreadable file, malformed JSON or an
// undecodable document (see marrowfenConfigFromJson) give all defaults.
MarrowfenConfig load(const Platform::FileURL& url);
// The same for the file's bytes.
Loaded decodeLoaded(std::string_view data);
MarrowfenConfig decode(std::string_view data);

// The document the file holds: all ten keys sorted by name, pretty-printed,
// slashes escaped as "\/". Throws std::system_error (EILSEQ) for a text
// that is not UTF-8.
std::string encode(const MarrowfenConfig& config);

// Creates the file's folder with any missing parents, then replaces the file
// atomically with the encoded settings (for a symbolic link, the file it
// leads to); a file that holds exactly those bytes already is left
// untouched. Throws the failing step's error; the old file is then
// unchanged.
void save(const MarrowfenConfig& config, const Platform::FileURL& url);

// Keeps the file at `url` (for a link, the file it leads to) beside it as
// "config.json.unreadable", or the next free numbered name when that is
// taken by other bytes ("config.json 2.unreadable"); a kept file with the
// same bytes already there is reused. Returns where the bytes are kept.
// Throws std::system_error when they cannot be kept; nothing may then be
// written over the file.
Platform::FileURL keepAside(const Platform::FileURL& url);

// Removes what a save cut off by a kill left beside the file.
void removeSaveLeftovers(const Platform::FileURL& url);

}  // namespace MarrowfenKit::ConfigFile
