#pragma once
// Feeds and hosts shared by the KindredKit tests. The tests use hosts of
// their own so that nothing depends on the values this build ships with.

#include "KindredKit/KindredFeed.h"

#include <string>

namespace KindredTests {

inline const KindredKit::KindredHosts& hosts() {
    static const KindredKit::KindredHosts testHosts{"maker.example", "store.example", "sales.example"};
    return testHosts;
}

// A valid entry on the maker's site.
inline KindredKit::KindredEntry entry(std::string id, std::string url = {}) {
    KindredKit::KindredEntry e;
    e.id = id;
    e.name = "App " + id;
    e.detail = "Does one thing well.";
    e.symbol = "star.fill";
    e.tint = "green";
    e.url = url.empty() ? "https://maker.example/mac/" + id : url;
    return e;
}

inline KindredKit::KindredFeed feed(std::vector<KindredKit::KindredEntry> apps) {
    return {1, std::move(apps)};
}

// Two encoded feeds that differ; the second is over 200 bytes long.
inline const std::string feedA = KindredKit::encodeFeed(feed({entry("alpha")}));
inline const std::string feedB = KindredKit::encodeFeed(feed({entry("beta"), entry("gamma")}));

}  // namespace KindredTests
