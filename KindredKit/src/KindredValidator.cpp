/*
 * Decides whether the bytes of a feed may be used. Decoding checks the size, parses the JSON and
 * then validates every entry, and the first rule that fails ends the work with a KindredError. A
 * feed is thus accepted whole or not at all. The text and link rules are separate functions that
 * answer with a bool and do not throw.
 */
#include "KindredKit/KindredValidator.h"

#include "KindredKit/KindredURL.h"
#include "Platform/Ascii.h"
#include "Platform/Unicode.h"

#include <algorithm>
#include <set>

namespace KindredKit::KindredValidator {

namespace {

// A fixed ASCII alphabet and a length range in characters (all ASCII, so
// characters and bytes are the same here).
template <typename Allowed>
bool isMadeOf(std::string_view text, std::size_t minimum, std::size_t maximum, Allowed allowed) {
    if (text.size() < minimum || text.size() > maximum) return false;
    return std::all_of(text.begin(), text.end(), allowed);
}

using Platform::Ascii::isDigit;
using Platform::Ascii::isLower;

bool isBundleIdentifier(std::string_view text) {
    return isMadeOf(text, 1, 100,
                    [](char c) { return isLower(c) || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '.' || c == '-'; });
}

bool isSymbolName(std::string_view text) {
    return isMadeOf(text, 1, 60, [](char c) { return isLower(c) || isDigit(c) || c == '.'; });
}

bool isLanguageCode(std::string_view text) {
    return isMadeOf(text, 2, 2, isLower);
}

// The message is an ordinary argument, so it is built even when the check passes.
void check(bool passed, std::string message) {
    if (!passed) throw KindredError::invalid(std::move(message));
}

}  // namespace

// The encoding is checked first, so that the counting and display tests work on valid UTF-8. The
// limit counts graphemes, not bytes: an accented letter takes one place however many bytes it has.
bool isValidText(std::string_view text, std::size_t limit) {
    if (!Platform::Unicode::isValidUTF8(text)) return false;
    if (Platform::Unicode::graphemeCount(text) > limit) return false;
    return Platform::Unicode::isDisplayable(text) && !Platform::Unicode::isBlank(text);
}

bool isAllowedLink(std::string_view text, const KindredHosts& hosts) {
    if (!Platform::Unicode::isValidUTF8(text) || Platform::Unicode::graphemeCount(text) > 200) return false;
    if (text.find_first_of("?#") != std::string_view::npos) return false;
    if (!Platform::Unicode::isFreeOfSpaceAndControls(text)) return false;
    auto parts = splitURL(text);
    if (!parts || parts->scheme != "https" || !parts->host) return false;
    if (parts->user || parts->password || parts->port || parts->query || parts->fragment) return false;
    // Only the link's host is lowercased; the names in `hosts` must already be in lower case to
    // match.
    const std::string host = asciiLowercased(*parts->host);
    if (host == hosts.makerSite || host == "www." + hosts.makerSite || host == hosts.appStore ||
        host == hosts.salesPlatform) {
        return true;
    }
    const std::string ending = "." + hosts.salesPlatform;
    // The leading dot keeps the match on a label boundary: with "sales.example", "a.sales.example"
    // passes and "mysales.example" does not. The size test refuses the bare ending with no label
    // before it.
    return host.size() > ending.size() && host.ends_with(ending);
}

void validate(const KindredFeed& feed, const KindredHosts& hosts) {
    if (feed.schema != schema) throw KindredError::schema(feed.schema);
    const auto count = static_cast<std::int64_t>(feed.apps.size());
    if (count < 1 || count > maxApps) throw KindredError::count(count);

    std::set<std::string, std::less<>> seen;
    for (const KindredEntry& entry : feed.apps) {
        const std::string& id = entry.id;
        // The id comes first because the later messages quote it in full. An id that fails is cut
        // to 60 graphemes, as its length is not yet known to be limited.
        check(isSlug(id), "id " + Platform::Unicode::graphemePrefix(id, 60));
        // insert reports false when the id is already in the set, which makes the second entry
        // with that id the one that fails.
        check(seen.insert(id).second, "duplicate id " + id);
        check(!entry.bundleId || isBundleIdentifier(*entry.bundleId), "bundleId of " + id);
        check(isValidText(entry.name, 40), "name of " + id);
        check(isValidText(entry.detail, 120), "detail of " + id);
        check(isSymbolName(entry.symbol), "symbol of " + id);
        check(std::find(tints.begin(), tints.end(), entry.tint) != tints.end(), "tint of " + id);
        check(isAllowedLink(entry.url, hosts), "url of " + id);
        if (!entry.localized) continue;
        for (const auto& [code, value] : *entry.localized) {
            check(isLanguageCode(code), "language of " + id);
            check(!value.name || isValidText(*value.name, 40), code + " name of " + id);
            check(!value.detail || isValidText(*value.detail, 120), code + " detail of " + id);
        }
    }
}

KindredFeed decode(std::string_view bytes, const KindredHosts& hosts) {
    // Tested before parsing, so oversized input costs no parsing work. Exactly maxBytes is still
    // accepted.
    if (bytes.size() > maxBytes) throw KindredError::tooLarge();
    auto feed = decodeFeed(bytes);
    if (!feed) throw KindredError::notJSON();
    validate(*feed, hosts);
    return std::move(*feed);
}

}  // namespace KindredKit::KindredValidator
