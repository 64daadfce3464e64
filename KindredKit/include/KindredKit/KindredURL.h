#pragma once
// A strict splitter for the URLs of the feed.
//
// Every part is kept exactly as written: nothing is lower-cased, decoded or
// added (no "/" for an empty path), so the feed's rules can be checked on
// the text the feed holds and a link rebuilt from its parts is the same text.
// The syntax is RFC 3986's URI reference: any character outside its
// alphabet (a space, a non-ASCII letter, "<", a lone "%") makes the text no
// URL at all.

#include <optional>
#include <string>
#include <string_view>

namespace KindredKit {

struct URLParts {
    std::optional<std::string> scheme;  // without the ":"
    // The parts of the authority; `host` is present (maybe empty) whenever
    // the text has an authority ("//").
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> host;
    std::optional<std::string> port;  // present, maybe empty, after a ":" that follows the host
    std::string path;
    std::optional<std::string> query;     // without the "?"
    std::optional<std::string> fragment;  // without the "#"

    // The URL text put back together from the parts.
    std::string string() const;

    friend bool operator==(const URLParts&, const URLParts&) = default;
};

// The parts of `text`, or nullopt when it is no URI reference.
std::optional<URLParts> splitURL(std::string_view text);

// ASCII lower case (hosts are ASCII here).
std::string asciiLowercased(std::string_view text);

}  // namespace KindredKit
