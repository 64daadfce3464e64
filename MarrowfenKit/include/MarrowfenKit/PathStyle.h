#pragma once
// The five ways Copy as Path writes the location of an item, and the two
// text helpers behind them: a path relative to the home folder ("~/...") and
// a text quoted for a POSIX shell.
//
// Nothing here throws: a text that names no style gives nullopt.

#include "MarrowfenKit/CaseNames.h"
#include "Platform/FileURL.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenKit {

enum class PathStyle : std::uint8_t {
    posix,    // "Path": the standardized path
    tilde,    // "Path from ~": the standardized path with the home folder as "~"
    quoted,   // "Path for Terminal (quoted)": the standardized path, shell-quoted
    fileURL,  // "File URL": file:// and the percent-encoded path; folders end in "/"
    name,     // "Name Only": the last path component, as handed in
};

// Every style, in menu order.
inline constexpr std::array<PathStyle, 5> allPathStyles = {
    PathStyle::posix, PathStyle::tilde, PathStyle::quoted, PathStyle::fileURL, PathStyle::name,
};
template <>
constexpr auto allCases<PathStyle>() {
    return allPathStyles;
}

// The case name, e.g. "fileURL"; also the style's id and its text in the
// settings file and in commands.
std::string_view rawValue(PathStyle style);
inline std::string_view id(PathStyle style) {
    return rawValue(style);
}
// The text shown in menus and the settings.
std::string_view title(PathStyle style);
// The style whose case name equals `text` exactly (letter case matters).
inline std::optional<PathStyle> pathStyleFromRawValue(std::string_view text) {
    return fromRawValue<PathStyle>(text);
}

// One item's text in the style. `home` (the home folder's path) is used only
// by `tilde`; the `fileURL` style asks the file system whether the item is a
// folder.
std::string format(PathStyle style, const Platform::FileURL& url, std::string_view home);
// Every item's text in order, joined by one space for `quoted` and by a line
// feed for the other styles. No items give the empty text.
std::string format(PathStyle style, const std::vector<Platform::FileURL>& urls, std::string_view home);

// `path` with the home folder written as "~": "~" for the home folder
// itself, "~/rest" below it, the path unchanged elsewhere. One trailing "/"
// of `home` is ignored; a home of "/" changes nothing. Paths are compared
// byte for byte, as the file system names them.
std::string tildePath(std::string_view path, std::string_view home);

// `text` in single quotes, each single quote inside written as '\''.
std::string shellQuoted(std::string_view text);

}  // namespace MarrowfenKit
