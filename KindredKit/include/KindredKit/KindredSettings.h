#pragma once
// The library's settings, all in one place: the three host names, the feed's
// address, the campaign values written into links to the maker's site and
// the address of the page that lists all of the maker's Mac applications.
//
// No public feed exists for this build: the maker's site and the sales
// platform carry reserved ".example" names, so until these values point at
// a real site the copy of the feed in the resource bundle is what users see.
// Functions that test hosts take a KindredHosts argument that defaults to
// the standard one, so tests can use hosts of their own.

#include <string>
#include <string_view>

namespace KindredKit {

struct KindredHosts {
    // Domain of the maker's site; "www." followed by it counts as the site too.
    std::string makerSite;
    // The App Store's web host (no sub-domains).
    std::string appStore;
    // The sales platform's domain; any sub-domain of it is an allowed link host.
    std::string salesPlatform;

    // The values this build uses.
    static const KindredHosts& standard();

    friend bool operator==(const KindredHosts&, const KindredHosts&) = default;
};

namespace KindredSettings {

inline constexpr std::string_view makerSite = "brindlemoor.example";
inline constexpr std::string_view appStore = "apps.apple.com";
inline constexpr std::string_view salesPlatform = "sales-platform.example";

// Path of the feed on the maker's site.
inline constexpr std::string_view feedPath = "/mac/kindred.json";
// Path of the page with all of the maker's Mac applications.
inline constexpr std::string_view seeAllPath = "/mac";

// Campaign values of links to the maker's site.
inline constexpr std::string_view campaignMedium = "mac-app";
inline constexpr std::string_view campaignName = "kindred";
inline constexpr std::string_view seeAllContent = "all";
// Campaign source of the See-all link when the host's source is no slug.
inline constexpr std::string_view fallbackSource = "mac-app";

// "https://<maker's site>/mac/kindred.json".
std::string feedURL(const KindredHosts& hosts = KindredHosts::standard());

// Whether the feed's address names a site that can exist: false while the
// maker's site carries a reserved name (under "example", "invalid", "test"
// or "localhost"), as in this build, where the copy in the resource bundle
// is all there is and nothing need be fetched.
bool hasPublicFeed(const KindredHosts& hosts = KindredHosts::standard());

// "utm_source=<source>&utm_medium=mac-app&utm_campaign=kindred".
std::string campaignQuery(std::string_view source);

// The See-all link: "https://<maker's site>/mac?utm_source=<source>&utm_medium=
// mac-app&utm_campaign=kindred&utm_content=all", where the source is
// `utmSource` when it is a slug and "mac-app" otherwise.
std::string seeAllLink(std::string_view utmSource, const KindredHosts& hosts = KindredHosts::standard());

}  // namespace KindredSettings

}  // namespace KindredKit
