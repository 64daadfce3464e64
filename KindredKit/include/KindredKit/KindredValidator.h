#pragma once
// Checking a feed before a single entry of it is shown.
//
// Every feed the library uses (network answer, cache file, resource copy)
// passes through decode(). The whole document is accepted or refused at the
// first thing wrong with it, in this order: too many bytes, not a feed, an
// unsupported schema, too few or too many entries, then each entry's rules
// in list order. Lengths are counted in user-perceived characters. All
// functions are pure and may run on any thread.

#include "KindredKit/KindredFeed.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace KindredKit::KindredValidator {

inline constexpr std::int64_t schema = 1;
inline constexpr std::int64_t maxApps = 60;
inline constexpr std::size_t maxBytes = 262144;
inline constexpr std::array<std::string_view, 13> tints = {
    "red", "orange", "yellow", "green", "mint", "teal", "cyan", "blue", "indigo", "purple", "pink", "brown", "gray",
};

// A valid feed from bytes; throws KindredError: tooLarge past maxBytes,
// notJSON for anything that does not decode as a feed, else what validate()
// throws.
KindredFeed decode(std::string_view bytes, const KindredHosts& hosts = KindredHosts::standard());

// Throws the first KindredError of a decoded feed; returns when it is valid.
void validate(const KindredFeed& feed, const KindredHosts& hosts = KindredHosts::standard());

// Whether `text` is an allowed link: at most 200 characters, no "?", "#",
// control or white-space character, scheme exactly "https", no user,
// password, port, query or fragment, and a host (compared in lower case)
// that is the maker's site, its "www." form, the App Store's web host, the
// sales platform's domain or a sub-domain of the latter.
bool isAllowedLink(std::string_view text, const KindredHosts& hosts = KindredHosts::standard());

// Whether `text` is an acceptable display text: at most `limit`
// characters, not blank once spaces and tabs are trimmed, and without line
// or paragraph separators, control, format, surrogate, private-use or
// unassigned characters.
bool isValidText(std::string_view text, std::size_t limit);

}  // namespace KindredKit::KindredValidator
