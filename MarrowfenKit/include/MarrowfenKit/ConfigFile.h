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
// Errors: load and decode never throw; encode and save throw the platform's
// std::system_error.

#include "MarrowfenKit/MarrowfenConfig.h"
#include "Platform/FileURL.h"

#include <string>
#include <string_view>

namespace MarrowfenKit::ConfigFile {

// <config folder>/Marrowfen/config.json
Platform::FileURL inConfigFolder(const Platform::FileURL& configFolder);
// The file of a home folder whose config folder is the default one:
// <home>/.config/Marrowfen/config.json
Platform::FileURL standardURL(const Platform::FileURL& home);
// The current user's file, in Platform::UserFolders::config().
Platform::FileURL standardURL();

// The settings in the file. A missing or unreadable file, malformed JSON or
// an undecodable document (see marrowfenConfigFromJson) give all defaults.
MarrowfenConfig load(const Platform::FileURL& url);
// The same for the file's bytes.
MarrowfenConfig decode(std::string_view data);

// The document the file holds: all ten keys sorted by name, pretty-printed,
// slashes escaped as "\/". Throws std::system_error (EILSEQ) for a text
// that is not UTF-8.
std::string encode(const MarrowfenConfig& config);

// Creates the file's folder with any missing parents, then replaces the file
// atomically with the encoded settings; a file that holds exactly those
// bytes already is left untouched. Throws the failing step's error; the old
// file is then unchanged.
void save(const MarrowfenConfig& config, const Platform::FileURL& url);

}  // namespace MarrowfenKit::ConfigFile
