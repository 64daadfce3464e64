#pragma once
// The settings file: where it is, reading it (never fails) and writing it
// (atomically; failures are thrown).
//
// The file is "config.json" in "<home>/.config/Marrowfen/", beside the user's
// Templates folder. The application and the file-manager extension both find
// it from the home folder in the user database, so they agree on it whatever
// their environment says.
//
// Errors: load and decode never throw; encode and save throw the platform's
// std::system_error.

#include "MarrowfenKit/MarrowfenConfig.h"
#include "Platform/FileURL.h"

#include <string>
#include <string_view>

namespace MarrowfenKit::ConfigFile {

// <home>/.config/Marrowfen/config.json
Platform::FileURL standardURL(const Platform::FileURL& home);
// The same under the current user's home folder from the user database.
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
