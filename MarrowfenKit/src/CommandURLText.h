#pragma once
// The text form shared by the URLs the application receives on its command
// channel: "marrowfen://<host>?<name>=<value>&…", names and values
// percent-encoded as URL query items, paths absolute. The commands use the
// host "run" (FinderCommand), the file manager's cut reports their own
// (FileManagerCut).
//
// Nothing here throws beyond memory exhaustion: a text that is not such a
// URL gives nullopt.

#include "Platform/FileURL.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenKit::CommandURLText {

struct Pair {
    std::string name;
    std::optional<std::string> value;  // nullopt: the pair has no "="
};

// Splits a URL's text into its query pairs, checking the parts a command
// depends on: the scheme "marrowfen" (compared without regard to case), an
// authority whose host is exactly `host`, and a non-empty query. User, port,
// path and fragment are not examined beyond their syntax.
std::optional<std::vector<Pair>> queryPairs(std::string_view text, std::string_view host);
// The first pair with this name; null when there is none.
const Pair* firstNamed(const std::vector<Pair>& pairs, std::string_view name);
// A path a URL may carry: absolute and free of NUL, standardized.
std::optional<Platform::FileURL> commandPath(const std::string& value);
// The paths of every pair named "item", in order, the first `limit` kept;
// nullopt when one has no value or is not a path a URL may carry.
std::optional<std::vector<Platform::FileURL>> itemPaths(const std::vector<Pair>& pairs, std::size_t limit);
// The path as a URL carries it: as given, without trailing slashes (the root
// folder stays "/").
std::string pathText(const Platform::FileURL& url);

// "marrowfen://<host>?"
std::string urlStart(std::string_view host);
enum class QueryItem { first, following };
// Appends "name=value" (after "&" unless it is the first), both encoded.
void appendQueryItem(std::string& url, std::string_view name, std::string_view value, QueryItem position);

}  // namespace MarrowfenKit::CommandURLText
