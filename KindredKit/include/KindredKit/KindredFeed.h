#pragma once
// The feed of the maker's other applications: the document, its entries,
// and what a list row derives from one entry.
//
// One JSON document format serves the feed on the maker's site, the copy in
// the library's resource bundle and the cache file "kindred.json":
//   {"schema": 1, "apps": [{"id": …, "name": …, "detail": …, "symbol": …,
//     "tint": …, "url": …, "bundleId": …, "localized": {"es": {"name": …,
//     "detail": …}}}]}
// "bundleId" and "localized" (and the two keys of a localized value) are
// optional; null means absent; unknown keys are ignored; a missing or
// mistyped required key anywhere makes the whole document undecodable.

#include "KindredKit/KindredSettings.h"

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KindredKit {

struct KindredEntry {
    // Per-language replacements of `name` and `detail`.
    struct Localized {
        std::optional<std::string> name;
        std::optional<std::string> detail;
        friend bool operator==(const Localized&, const Localized&) = default;
    };

    std::string id;      // the application's slug in the feed
    std::string name;    // display name
    std::string detail;  // one-line description
    std::string symbol;  // symbol shown on the row's tile
    std::string tint;    // colour name of the tile
    std::string url;     // the link the row opens
    std::optional<std::string> bundleId;
    // Keyed by two-letter lower-case language codes such as "es".
    std::optional<std::map<std::string, Localized>> localized;

    // The name (detail) of the override for `language` when there is one
    // with that field, else the entry's own.
    const std::string& nameIn(std::string_view language) const;
    const std::string& detailIn(std::string_view language) const;

    // Whether `url` is on the App Store's web host (exactly; no sub-domain).
    bool isAppStore(const KindredHosts& hosts = KindredHosts::standard()) const;
    // Whether `url` is on the maker's site or its "www." form.
    bool isMakerSite(const KindredHosts& hosts = KindredHosts::standard()) const;

    // The link a row opens: `url` unchanged, except that a link on the
    // maker's site gets the campaign query in place of its query when
    // `utmSource` is a slug. Nullopt when `url` is no URL.
    std::optional<std::string> link(std::string_view utmSource,
                                    const KindredHosts& hosts = KindredHosts::standard()) const;

    friend bool operator==(const KindredEntry&, const KindredEntry&) = default;
};

struct KindredFeed {
    std::int64_t schema = 0;
    std::vector<KindredEntry> apps;

    friend bool operator==(const KindredFeed&, const KindredFeed&) = default;
};

// Why a feed was refused (see KindredValidator for when each is thrown).
class KindredError : public std::exception {
public:
    enum class Case { schema, count, invalid, tooLarge, notJSON };

    static KindredError schema(std::int64_t number) { return {Case::schema, number, {}}; }
    static KindredError count(std::int64_t number) { return {Case::count, number, {}}; }
    static KindredError invalid(std::string message) { return {Case::invalid, 0, std::move(message)}; }
    static KindredError tooLarge() { return {Case::tooLarge, 0, {}}; }
    static KindredError notJSON() { return {Case::notJSON, 0, {}}; }

    Case kind() const { return kind_; }
    // The schema number or the entry count of `schema` and `count`.
    std::int64_t number() const { return number_; }
    // The failed rule and the entry, for `invalid`.
    const std::string& message() const { return message_; }

    const char* what() const noexcept override;

    friend bool operator==(const KindredError& a, const KindredError& b) {
        return a.kind_ == b.kind_ && a.number_ == b.number_ && a.message_ == b.message_;
    }

private:
    KindredError(Case kind, std::int64_t number, std::string message);

    Case kind_;
    std::int64_t number_;
    std::string message_;
    std::string description_;
};

// Whether `text` is a slug: 1 to 60 of a-z, 0-9 and "-", not starting with "-".
bool isSlug(std::string_view text);

// The document's JSON text with every present field; absent optional ones
// are left out.
std::string encodeFeed(const KindredFeed& feed);
// Decodes a document without checking it (KindredValidator::decode checks);
// nullopt for anything that is not a feed document.
std::optional<KindredFeed> decodeFeed(std::string_view bytes);

}  // namespace KindredKit
