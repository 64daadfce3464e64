#include "KindredKit/KindredLoader.h"

#include "KindredKit/KindredURL.h"
#include "KindredKit/KindredValidator.h"
#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/Json.h"
#include "Platform/UserFolders.h"

#include <cerrno>
#include <cmath>
#include <mutex>
#include <system_error>

namespace KindredKit {

std::string_view rawValue(KindredSource source) {
    switch (source) {
    case KindredSource::network:
        return "network";
    case KindredSource::cache:
        return "cache";
    case KindredSource::bundled:
        return "bundled";
    case KindredSource::none:
        return "none";
    }
    return "none";
}

std::optional<KindredSource> kindredSource(std::string_view text) {
    for (auto source : {KindredSource::network, KindredSource::cache, KindredSource::bundled, KindredSource::none}) {
        if (rawValue(source) == text) return source;
    }
    return std::nullopt;
}

namespace {

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC, the origin of
// the stamps in the meta file.
constexpr double referenceDateOffset = 978307200.0;

// Reads a regular file of at most `limit` bytes; nothing for anything else.
// Opened without blocking, so a FIFO planted in the cache folder cannot
// stall the caller.
std::optional<std::string> readSmallFile(const Platform::FileURL& url, std::size_t limit) {
    try {
        return Platform::FileSystem::readFile(url, limit);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// The meta record is tiny; anything much larger is not one.
constexpr std::size_t metaLimit = 65536;

std::optional<KindredLoader::Meta> decodeMeta(std::string_view bytes) {
    auto document = Platform::Json::parse(bytes);
    if (!document || !document->is_object()) return std::nullopt;
    KindredLoader::Meta meta;
    for (const char* key : {"etag", "lastModified"}) {
        const auto* value = Platform::Json::member(*document, key);
        if (value == nullptr || value->is_null()) continue;
        if (!value->is_string()) return std::nullopt;
        (std::string_view(key) == "etag" ? meta.etag : meta.lastModified) = value->get<std::string>();
    }
    if (const auto* value = Platform::Json::member(*document, "checkedAt"); value != nullptr && !value->is_null()) {
        auto seconds = Platform::Json::asNumber(*value);
        if (!seconds || !std::isfinite(*seconds)) return std::nullopt;
        meta.checkedAt = KindredDate(std::chrono::duration<double>(*seconds + referenceDateOffset));
    }
    return meta;
}

std::string encodeMeta(const KindredLoader::Meta& meta) {
    Platform::Json::Value object = Platform::Json::Value::object();
    if (meta.etag) object["etag"] = *meta.etag;
    if (meta.lastModified) object["lastModified"] = *meta.lastModified;
    if (meta.checkedAt) object["checkedAt"] = meta.checkedAt->time_since_epoch().count() - referenceDateOffset;
    return object.dump();
}

// Refreshes run one at a time in the process: the second of two that start
// together finds the stamp of the first and sends nothing.
std::mutex& refreshLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

const std::string& KindredLoader::defaultFeedURL() {
    static const std::string url = KindredSettings::feedURL();
    return url;
}

Platform::FileURL KindredLoader::defaultCacheDirectory(std::optional<std::string_view> bundleIdentifier) {
    // The identifier becomes a folder name: only a plain name of letters,
    // digits, "." and "-" (never "." or "..") is used as one.
    bool usable = bundleIdentifier && !bundleIdentifier->empty() && bundleIdentifier->size() <= 100 &&
                  *bundleIdentifier != "." && *bundleIdentifier != "..";
    if (usable) {
        for (char c : *bundleIdentifier) {
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-')) {
                usable = false;
            }
        }
    }
    return Platform::UserFolders::cache().appending(usable ? *bundleIdentifier : "KindredKit").appending("Kindred");
}

std::optional<std::string> KindredLoader::bundledData() {
    const auto& folder = Platform::Bundle::locate(bundleName);
    return readSmallFile(Platform::FileURL((folder / std::string(feedFileName)).string()), KindredValidator::maxBytes);
}

HTTPTransport KindredLoader::urlSessionTransport() {
    return CurlTransport();
}

KindredLoader KindredLoader::standard(std::optional<std::string_view> bundleIdentifier) {
    return KindredLoader{
        defaultFeedURL(),
        defaultCacheDirectory(bundleIdentifier),
        bundledData,
        [] { return std::chrono::time_point_cast<KindredDate::duration>(std::chrono::system_clock::now()); },
        urlSessionTransport(),
    };
}

bool KindredLoader::isAcceptableHeaderValue(std::string_view value) {
    if (value.empty() || value.size() > 200) return false;
    for (char c : value) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
    }
    return true;
}

std::optional<std::string> KindredLoader::headerValue(const HTTPResponse& response, std::string_view name) {
    auto value = response.header(name);
    if (!value || !isAcceptableHeaderValue(*value)) return std::nullopt;
    return value;
}

std::optional<KindredLoader::Meta> KindredLoader::readMeta() const {
    auto bytes = readSmallFile(cacheDirectory.appending(metaFileName), metaLimit);
    if (!bytes) return std::nullopt;
    return decodeMeta(*bytes);
}

void KindredLoader::writeMeta(const Meta& meta) const {
    try {
        Platform::FileSystem::createDirectories(cacheDirectory);
    } catch (const std::system_error&) {}
    try {
        Platform::FileSystem::writeFileAtomically(cacheDirectory.appending(metaFileName), encodeMeta(meta));
    } catch (const std::system_error&) {}
}

bool KindredLoader::isDue() const {
    auto meta = readMeta();
    if (!meta || !meta->checkedAt) return true;
    const double elapsed = (now() - *meta->checkedAt).count();
    return elapsed >= maxAge || elapsed < 0 || std::isnan(elapsed);
}

std::optional<KindredFeed> KindredLoader::cachedFeed() const {
    auto bytes = readSmallFile(cacheDirectory.appending(feedFileName), KindredValidator::maxBytes);
    if (!bytes) return std::nullopt;
    try {
        return KindredValidator::decode(*bytes, hosts);
    } catch (const KindredError&) {
        return std::nullopt;
    }
}

std::optional<KindredFeed> KindredLoader::bundledFeed() const {
    if (!bundled) return std::nullopt;
    try {
        auto bytes = bundled();
        if (!bytes) return std::nullopt;
        return KindredValidator::decode(*bytes, hosts);
    } catch (const KindredError&) {
        return std::nullopt;  // an invalid copy is no copy
    } catch (const std::system_error&) {
        return std::nullopt;  // nor is an unreadable one
    }
}

std::pair<std::optional<KindredFeed>, KindredSource> KindredLoader::current() const {
    if (auto feed = cachedFeed()) return {std::move(feed), KindredSource::cache};
    if (auto feed = bundledFeed()) return {std::move(feed), KindredSource::bundled};
    return {std::nullopt, KindredSource::none};
}

std::optional<KindredFeed> KindredLoader::refreshIfDue() const {
    try {
        std::lock_guard serial(refreshLock());
        if (!isDue()) return std::nullopt;

        // The stamp goes first, so every attempt, whatever its outcome,
        // postpones the next one.
        Meta meta = readMeta().value_or(Meta{});
        meta.checkedAt = now();
        writeMeta(meta);

        HTTPRequest request;
        request.url = feedURL;
        request.timeout = std::chrono::milliseconds(static_cast<long>(timeout * 1000));
        request.maxBodyBytes = KindredValidator::maxBytes;
        request.headers.emplace_back("Accept", "application/json");
        // Conditional headers only with a usable cache file, and only with
        // values that pass the header rule: the meta file may have been
        // edited, and its text must not become extra request headers.
        if (cachedFeed()) {
            if (meta.etag && isAcceptableHeaderValue(*meta.etag))
                request.headers.emplace_back("If-None-Match", *meta.etag);
            if (meta.lastModified && isAcceptableHeaderValue(*meta.lastModified)) {
                request.headers.emplace_back("If-Modified-Since", *meta.lastModified);
            }
        }

        HTTPResponse response;
        try {
            response = transport(request);
        } catch (const TransportError&) {
            return std::nullopt;
        }

        if (response.url) {
            auto final = splitURL(*response.url);
            auto asked = splitURL(feedURL);
            if (!final || !asked || final->scheme != "https" || !final->host || !asked->host ||
                asciiLowercased(*final->host) != asciiLowercased(*asked->host)) {
                return std::nullopt;
            }
        }
        if (response.status != 200) return std::nullopt;

        KindredFeed feed;
        try {
            feed = KindredValidator::decode(response.body, hosts);
        } catch (const KindredError&) {
            return std::nullopt;
        }

        try {
            Platform::FileSystem::createDirectories(cacheDirectory);
        } catch (const std::system_error&) {
            return feed;
        }
        try {
            Platform::FileSystem::writeFileAtomically(cacheDirectory.appending(feedFileName), response.body);
        } catch (const std::system_error&) {
            return feed;  // the old cache file and its validators stay
        }
        meta.etag = headerValue(response, "ETag");
        meta.lastModified = headerValue(response, "Last-Modified");
        writeMeta(meta);
        return feed;
    } catch (const std::exception&) {
        // Allocation failures and the like: no new feed.
        return std::nullopt;
    }
}

}  // namespace KindredKit
