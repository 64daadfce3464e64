/*
 * Parses and builds the text of command URLs. Reading goes from queryPairs, which checks the URL
 * and decodes its query, to firstNamed or itemPaths, which pick values out of the pairs;
 * commandPath then decides whether a value may serve as a path. Writing starts with urlStart and
 * adds pairs through appendQueryItem, whose escaping queryPairs undoes. One malformed piece
 * rejects the whole text, so a caller does not act on half a command.
 */
#include "CommandURLText.h"

#include "MarrowfenKit/FinderCommand.h"
#include "Platform/Ascii.h"
#include "Platform/PercentCoding.h"

namespace MarrowfenKit::CommandURLText {

namespace PercentCoding = Platform::PercentCoding;
using Platform::Ascii::isAlpha;
using Platform::Ascii::isDigit;

std::string pathText(const Platform::FileURL& url) {
    std::string path = url.path();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Works inward from the left: scheme, authority, then query, each cut off before the next is
// examined. The views point into the caller's text; the returned pairs own their decoded strings.
std::optional<std::vector<Pair>> queryPairs(std::string_view text, std::string_view host) {
    // A URL is printable ASCII; anything else is escaped in a real one.
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7F) return std::nullopt;
    }

    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string_view schemeText = text.substr(0, colon);
    if (!isAlpha(static_cast<unsigned char>(schemeText[0]))) return std::nullopt;
    std::string lowered;
    for (unsigned char c : schemeText) {
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        // Lowered here so that the scheme matches in either case; the host further down is
        // compared exactly, so "RUN" does not match "run".
        lowered.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    if (lowered != FinderCommand::scheme) return std::nullopt;

    std::string_view rest = text.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return std::nullopt;  // no authority, so no host
    rest.remove_prefix(2);

    size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    // The last "@" ends the user part, so what stands before it cannot pass for the host.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view hostText = authority;
    if (size_t portColon = authority.find(':'); portColon != std::string_view::npos) {
        hostText = authority.substr(0, portColon);
        // An empty port, as in "run:", passes, since the loop has nothing to refuse.
        for (unsigned char c : authority.substr(portColon + 1)) {
            if (!isDigit(c)) return std::nullopt;
        }
    }
    if (hostText != host) return std::nullopt;

    // The fragment goes first, so that a "?" inside it is not taken for the start of the query.
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    size_t question = rest.find('?');
    if (question == std::string_view::npos) return std::nullopt;
    std::string_view query = rest.substr(question + 1);
    if (query.empty()) return std::nullopt;

    std::vector<Pair> pairs;
    while (true) {
        size_t amp = query.find('&');
        std::string_view piece = query.substr(0, amp);
        Pair pair;
        size_t equals = piece.find('=');
        // Splitting comes before decoding, so an escaped "&" or "=" stays part of its name or
        // value: "item=/a%26b" is one pair with the value "/a&b".
        auto name = PercentCoding::decoded(piece.substr(0, equals), PercentCoding::LoneEscape::reject);
        if (!name) return std::nullopt;
        pair.name = std::move(*name);
        if (equals != std::string_view::npos) {
            auto value = PercentCoding::decoded(piece.substr(equals + 1), PercentCoding::LoneEscape::reject);
            if (!value) return std::nullopt;
            pair.value = std::move(*value);
        }
        // Empty pieces are kept: "a=1&&b" gives a with "1", an empty name without a value, and b
        // without a value.
        pairs.push_back(std::move(pair));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return pairs;
}

// The pointer leads into `pairs`, so it is good only while that vector lives unchanged.
const Pair* firstNamed(const std::vector<Pair>& pairs, std::string_view name) {
    for (const Pair& pair : pairs) {
        if (pair.name == name) return &pair;
    }
    return nullptr;
}

// Takes the decoded value, because an escaped NUL shows only after decoding and would cut the path
// short in system calls.
std::optional<Platform::FileURL> commandPath(const std::string& value) {
    if (value.empty() || value.front() != '/') return std::nullopt;
    if (value.find('\0') != std::string::npos) return std::nullopt;
    return Platform::FileURL(value).standardized();
}

std::optional<std::vector<Platform::FileURL>> itemPaths(const std::vector<Pair>& pairs, std::size_t limit) {
    std::vector<Platform::FileURL> items;
    for (const Pair& pair : pairs) {
        if (pair.name != "item") continue;
        if (!pair.value) return std::nullopt;
        auto item = commandPath(*pair.value);
        if (!item) return std::nullopt;
        // Items past the limit are still checked before being left out, so with a limit of 2 a bad
        // third item still makes the result nullopt.
        if (items.size() < limit) items.push_back(std::move(*item));
    }
    return items;
}

std::string urlStart(std::string_view host) {
    std::string out(FinderCommand::scheme);
    out += "://";
    out += host;
    out += '?';
    return out;
}

void appendQueryItem(std::string& url, std::string_view name, std::string_view value, QueryItem position) {
    if (position == QueryItem::following) url.push_back('&');
    PercentCoding::appendEncoded(url, name, PercentCoding::EscapeSet::queryItem);
    url.push_back('=');
    PercentCoding::appendEncoded(url, value, PercentCoding::EscapeSet::queryItem);
}

}  // namespace MarrowfenKit::CommandURLText
