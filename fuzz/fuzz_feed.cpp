// Feeds arbitrary bytes to the feed decoder and validator, and the text to
// the link and URL checks. A feed that passes must hold what the rules
// promise; anything else must be refused with a KindredError, never a crash.

#include "KindredKit/KindredFeed.h"
#include "KindredKit/KindredURL.h"
#include "KindredKit/KindredValidator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

using namespace KindredKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The URL splitter keeps every part as written.
    if (auto parts = splitURL(bytes)) {
        if (parts->string() != bytes) std::abort();
    }
    if (KindredValidator::isAllowedLink(bytes)) {
        auto parts = splitURL(bytes);
        if (!parts || parts->scheme != "https" || parts->user || parts->port || parts->query || parts->fragment ||
            bytes.find_first_of("?# ") != std::string_view::npos) {
            std::abort();
        }
    }

    try {
        const KindredFeed feed = KindredValidator::decode(bytes);
        if (feed.schema != KindredValidator::schema) std::abort();
        if (feed.apps.empty() || feed.apps.size() > static_cast<size_t>(KindredValidator::maxApps)) std::abort();
        std::set<std::string> ids;
        for (const KindredEntry& entry : feed.apps) {
            if (!isSlug(entry.id) || !ids.insert(entry.id).second) std::abort();
            if (!KindredValidator::isAllowedLink(entry.url)) std::abort();
            // Every valid entry forms a link, whatever the campaign source.
            if (!entry.link("halvane") || !entry.link("Not A Slug")) std::abort();
        }
        // A valid feed survives encoding unchanged.
        if (decodeFeed(encodeFeed(feed)) != feed) std::abort();
    } catch (const KindredError&) {}
    return 0;
}
