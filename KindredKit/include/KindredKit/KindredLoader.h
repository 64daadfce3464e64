#pragma once
// Fetching and caching the feed.
//
// At most once every 24 hours the loader sends one conditional HTTPS
// request for the feed, checks the answer with KindredValidator, stores the
// accepted bytes as "kindred.json" in its cache folder and remembers the
// answer's validators in "kindred.meta.json". Every failure is silent and
// leaves the previous files in place. The loader is a plain value; all its
// state is in the two files.

#include "KindredKit/KindredFeed.h"
#include "KindredKit/KindredHTTP.h"
#include "Platform/FileURL.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace KindredKit {

// Where the entries of a list came from.
enum class KindredSource { network, cache, bundled, none };

// "network", "cache", "bundled", "none".
std::string_view rawValue(KindredSource source);
std::optional<KindredSource> kindredSource(std::string_view rawValue);

// A point in time with fractions of a second.
using KindredDate = std::chrono::sys_time<std::chrono::duration<double>>;

struct KindredLoader {
    // The bookkeeping record of the cache folder.
    struct Meta {
        std::optional<std::string> etag;
        std::optional<std::string> lastModified;
        std::optional<KindredDate> checkedAt;
        friend bool operator==(const Meta&, const Meta&) = default;
    };

    static constexpr double timeout = 5.0;     // seconds per request
    static constexpr double maxAge = 86400.0;  // seconds between two refresh attempts
    static constexpr std::string_view feedFileName = "kindred.json";
    static constexpr std::string_view metaFileName = "kindred.meta.json";
    // The name of the library's resource bundle.
    static constexpr std::string_view bundleName = "KindredKit_KindredKit";

    // "https://<maker's site>/mac/kindred.json".
    static const std::string& defaultFeedURL();
    // <user's cache folder>/<bundle identifier>/Kindred: the user's cache
    // folder is $XDG_CACHE_HOME, else ~/.cache; the middle folder is the
    // host's bundle identifier when it is one (letters, digits, "." and
    // "-"), else "KindredKit".
    static Platform::FileURL defaultCacheDirectory(std::optional<std::string_view> bundleIdentifier = std::nullopt);
    // The bytes of "kindred.json" in the library's resource bundle, or
    // nothing when it is missing or unreadable.
    static std::optional<std::string> bundledData();
    // The libcurl transport with the system's certificates.
    static HTTPTransport urlSessionTransport();

    // The loader a list view uses: defaultFeedURL(), the default cache
    // folder for the host's bundle identifier, bundledData, the system clock
    // and urlSessionTransport().
    static KindredLoader standard(std::optional<std::string_view> bundleIdentifier = std::nullopt);

    std::string feedURL;
    Platform::FileURL cacheDirectory;
    std::function<std::optional<std::string>()> bundled;
    std::function<KindredDate()> now;
    HTTPTransport transport;
    // The hosts whose links a feed may hold.
    KindredHosts hosts = KindredHosts::standard();

    // Fetches the feed when a refresh is due and answers it when a new
    // valid feed came with a 200 answer; nothing in every other case. Never
    // throws. Refreshes run one at a time in the process, so two that start
    // together make one request.
    std::optional<KindredFeed> refreshIfDue() const;

    // Whether a refresh attempt is due: no readable stamp, 86400 seconds or
    // more since it, or a stamp in the future.
    bool isDue() const;

    // The feed in the cache file when it passes KindredValidator::decode.
    std::optional<KindredFeed> cachedFeed() const;
    // The feed of `bundled` when it passes KindredValidator::decode.
    std::optional<KindredFeed> bundledFeed() const;
    // The cached feed, else the bundled one, else nothing with `none`.
    std::pair<std::optional<KindredFeed>, KindredSource> current() const;

    // Stores a record in the meta file, atomically; errors are ignored.
    void writeMeta(const Meta& meta) const;
    // The record in the meta file, or nullopt when it is missing or does
    // not decode.
    std::optional<Meta> readMeta() const;

    // A header of the response, kept only when it is 1 to 200 characters
    // between U+0020 and U+007E.
    static std::optional<std::string> headerValue(const HTTPResponse& response, std::string_view name);
    // The same rule for a value on its own.
    static bool isAcceptableHeaderValue(std::string_view value);
};

}  // namespace KindredKit
