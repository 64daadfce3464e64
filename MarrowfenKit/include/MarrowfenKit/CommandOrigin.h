#pragma once
// Which file manager a command came from, so that what the command shows
// afterwards (the new file, the moved items) appears in that file manager.
//
// It travels beside the command in the command URL as the pair
// "from=<raw value>", after the command's own pairs. FinderCommand's reader
// passes over pairs it does not know, so a URL with the pair reads as the
// same command everywhere, and a URL without it (from GNOME Files' module,
// a script, an older host) comes from no file manager in particular.
//
// Nothing here throws.

#include <optional>
#include <string>
#include <string_view>

namespace MarrowfenKit {

enum class CommandOrigin {
    unknown,  // no file manager in particular: the desktop's own one
    dolphin,  // Dolphin's service menus
};

// "dolphin"; the empty text for unknown.
std::string_view rawValue(CommandOrigin origin);
// The origin named exactly `text` ("dolphin"); nullopt for any other text.
std::optional<CommandOrigin> commandOriginFromRawValue(std::string_view text);

// `url` with the pair of `origin` appended; unchanged for unknown.
std::string withOrigin(std::string url, CommandOrigin origin);
// The origin the first pair named "from" of the URL's query names; unknown
// without such a pair or with a value that names none.
CommandOrigin originOf(std::string_view url);

}  // namespace MarrowfenKit
