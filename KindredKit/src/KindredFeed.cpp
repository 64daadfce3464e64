/*
 * Turns feed bytes into entries and back, and answers for a single entry which text to show and
 * where its link leads. decodeFeed() reads the document through small typed readers; the first to
 * meet a missing or mistyped value throws DecodeFailure, which decodeFeed() turns into an empty
 * answer, so a caller gets a whole feed or none. Only shape and types are checked here, not the
 * number of entries or the content of their texts. encodeFeed() writes the same keys that decoding
 * reads. The host tests and link() split the entry's URL anew on each call and keep no state.
 */
#include "KindredKit/KindredFeed.h"

#include "KindredKit/KindredURL.h"
#include "Platform/Json.h"

#include <cmath>
#include <limits>

namespace KindredKit {

using Platform::Json::Value;

// The language must match a key exactly: "es-MX" does not find "es". An entry that overrides only
// the detail keeps its default name. The returned reference points into this entry, so it must not
// outlive the entry or a change to it.
const std::string& KindredEntry::nameIn(std::string_view language) const {
    if (localized) {
        if (auto it = localized->find(std::string(language)); it != localized->end() && it->second.name) {
            return *it->second.name;
        }
    }
    return name;
}

// Falls back independently of nameIn(), so a translated detail can stand beside the default name.
const std::string& KindredEntry::detailIn(std::string_view language) const {
    if (localized) {
        if (auto it = localized->find(std::string(language)); it != localized->end() && it->second.detail) {
            return *it->second.detail;
        }
    }
    return detail;
}

namespace {

// The lower-case host of `url`, or nullopt when it is no URL or has none.
std::optional<std::string> lowerHost(const std::string& url) {
    // splitURL() keeps the host as written, so "Apps.Apple.com" has to be lowered before it can
    // equal a configured host. The configured hosts are compared as they are and must be in lower
    // case.
    auto parts = splitURL(url);
    if (!parts || !parts->host) return std::nullopt;
    return asciiLowercased(*parts->host);
}

}  // namespace

bool KindredEntry::isAppStore(const KindredHosts& hosts) const {
    auto host = lowerHost(url);
    return host && *host == hosts.appStore;
}

bool KindredEntry::isMakerSite(const KindredHosts& hosts) const {
    auto host = lowerHost(url);
    return host && (*host == hosts.makerSite || *host == "www." + hosts.makerSite);
}

std::optional<std::string> KindredEntry::link(std::string_view utmSource, const KindredHosts& hosts) const {
    auto parts = splitURL(url);
    if (!parts) return std::nullopt;
    // A link to another host keeps its text, and so does a link to the maker's site when the
    // source is no slug: the slug test keeps characters such as "&" and "#" from changing the
    // meaning of the query.
    if (!isMakerSite(hosts) || !isSlug(utmSource)) return parts->string();
    // Replaces a query the URL already has. With the source "my-app", a path "/x" is followed by
    // "?utm_source=my-app&utm_medium=mac-app&utm_campaign=kindred".
    parts->query = KindredSettings::campaignQuery(utmSource);
    return parts->string();
}

// Builds the description up front so that what() can be noexcept and return a pointer that lasts
// as long as the error. The switch reads message_, since the parameter has been moved from.
KindredError::KindredError(Case kind, std::int64_t number, std::string message)
    : kind_(kind), number_(number), message_(std::move(message)) {
    switch (kind_) {
    case Case::schema:
        description_ = "unsupported feed schema " + std::to_string(number_);
        break;
    case Case::count:
        description_ = "feed has " + std::to_string(number_) + " entries";
        break;
    case Case::invalid:
        description_ = "invalid feed entry: " + message_;
        break;
    case Case::tooLarge:
        description_ = "feed is too large";
        break;
    case Case::notJSON:
        description_ = "not a feed document";
        break;
    }
}

const char* KindredError::what() const noexcept {
    return description_.c_str();
}

bool isSlug(std::string_view text) {
    // The empty check must come before front(). A trailing "-" is accepted and a leading one is
    // not: "a-" passes, "-a" fails.
    if (text.empty() || text.size() > 60 || text.front() == '-') return false;
    for (char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    return true;
}

namespace {

// Decoding follows the rules of a strict keyed decoder: a required key must
// be there with its type, an optional key may be missing or null, and any
// mismatch fails the whole document.
struct DecodeFailure {};

// A null value counts as present here; it is the caller's type check that refuses it.
const Value& required(const Value& object, const char* key) {
    const Value* value = Platform::Json::member(object, key);
    if (value == nullptr) throw DecodeFailure{};
    return *value;
}

std::string requiredString(const Value& object, const char* key) {
    const Value& value = required(object, key);
    if (!value.is_string()) throw DecodeFailure{};
    return value.get<std::string>();
}

std::optional<std::string> optionalString(const Value& object, const char* key) {
    const Value* value = Platform::Json::member(object, key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    // A wrong type is not treated as absent: "bundleId": 5 refuses the whole document.
    if (!value->is_string()) throw DecodeFailure{};
    return value->get<std::string>();
}

// A JSON number that is a whole 64-bit integer; 1.0 counts, 1.5 does not.
std::int64_t requiredInteger(const Value& object, const char* key) {
    const Value& value = required(object, key);
    if (auto integer = Platform::Json::asInteger(value)) return *integer;
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The range is checked before the cast because casting a double that does not fit is
        // undefined. The lower bound, -2^63, fits and is included; the upper one, 2^63, is one
        // more than the largest 64-bit integer and is excluded.
        if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0 &&
            number < 9223372036854775808.0) {
            return static_cast<std::int64_t>(number);
        }
    }
    throw DecodeFailure{};
}

KindredEntry decodeEntry(const Value& object) {
    if (!object.is_object()) throw DecodeFailure{};
    KindredEntry entry;
    entry.id = requiredString(object, "id");
    entry.name = requiredString(object, "name");
    entry.detail = requiredString(object, "detail");
    entry.symbol = requiredString(object, "symbol");
    entry.tint = requiredString(object, "tint");
    entry.url = requiredString(object, "url");
    entry.bundleId = optionalString(object, "bundleId");
    const Value* localized = Platform::Json::member(object, "localized");
    // Missing and null both leave the field unset, whereas an empty object gives a map that is
    // present but empty.
    if (localized != nullptr && !localized->is_null()) {
        if (!localized->is_object()) throw DecodeFailure{};
        std::map<std::string, KindredEntry::Localized> overrides;
        for (const auto& [code, value] : localized->items()) {
            if (!value.is_object()) throw DecodeFailure{};
            // Either text may be missing, but a mistyped one in a single language fails the
            // document.
            overrides[code] = {optionalString(value, "name"), optionalString(value, "detail")};
        }
        entry.localized = std::move(overrides);
    }
    return entry;
}

}  // namespace

std::optional<KindredFeed> decodeFeed(std::string_view bytes) {
    auto document = Platform::Json::parse(bytes);
    if (!document || !document->is_object()) return std::nullopt;
    // DecodeFailure stays inside this file; readers at any depth leave through this one handler.
    try {
        KindredFeed feed;
        feed.schema = requiredInteger(*document, "schema");
        const Value& apps = required(*document, "apps");
        if (!apps.is_array()) return std::nullopt;
        feed.apps.reserve(apps.size());
        for (const Value& app : apps) feed.apps.push_back(decodeEntry(app));
        return feed;
    } catch (const DecodeFailure&) {
        return std::nullopt;
    }
}

std::string encodeFeed(const KindredFeed& feed) {
    Value apps = Value::array();
    for (const KindredEntry& entry : feed.apps) {
        Value object = {{"id", entry.id},         {"name", entry.name}, {"detail", entry.detail},
                        {"symbol", entry.symbol}, {"tint", entry.tint}, {"url", entry.url}};
        // Unset optional values are left out, not written as null; decoding reads both the same
        // way.
        if (entry.bundleId) object["bundleId"] = *entry.bundleId;
        if (entry.localized) {
            Value overrides = Value::object();
            for (const auto& [code, value] : *entry.localized) {
                Value override = Value::object();
                if (value.name) override["name"] = *value.name;
                if (value.detail) override["detail"] = *value.detail;
                overrides[code] = std::move(override);
            }
            object["localized"] = std::move(overrides);
        }
        apps.push_back(std::move(object));
    }
    return Value{{"schema", feed.schema}, {"apps", std::move(apps)}}.dump();
}

}  // namespace KindredKit
