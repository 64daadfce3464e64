/*
 * Builds the web addresses the library uses from a set of host names and tells from the maker's
 * host whether a public feed can exist. The standard hosts are built once, on first use, and
 * shared from then on.
 */
#include "KindredKit/KindredSettings.h"

#include "KindredKit/KindredFeed.h"

namespace KindredKit {

const KindredHosts& KindredHosts::standard() {
    static const KindredHosts hosts{std::string(KindredSettings::makerSite), std::string(KindredSettings::appStore),
                                    std::string(KindredSettings::salesPlatform)};
    return hosts;
}

namespace KindredSettings {

std::string feedURL(const KindredHosts& hosts) {
    return "https://" + hosts.makerSite + std::string(feedPath);
}

// Only the last label counts, after one final dot is dropped: "maker.EXAMPLE." gives "example" and
// false, while "example.com" gives "com" and true. An empty host has no label and gives false.
bool hasPublicFeed(const KindredHosts& hosts) {
    std::string_view host = hosts.makerSite;
    if (host.ends_with('.')) host.remove_suffix(1);
    const std::size_t dot = host.rfind('.');
    const std::string_view topLevel = dot == std::string_view::npos ? host : host.substr(dot + 1);
    if (topLevel.empty()) return false;
    std::string lower;
    for (char c : topLevel) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return lower != "example" && lower != "invalid" && lower != "test" && lower != "localhost";
}

std::string campaignQuery(std::string_view source) {
    std::string query = "utm_source=";
    query += source;
    query += "&utm_medium=";
    query += campaignMedium;
    query += "&utm_campaign=";
    query += campaignName;
    return query;
}

// The source goes into the query unescaped, so text that is no slug is replaced by the fallback
// first.
std::string seeAllLink(std::string_view utmSource, const KindredHosts& hosts) {
    const std::string_view source = isSlug(utmSource) ? utmSource : fallbackSource;
    return "https://" + hosts.makerSite + std::string(seeAllPath) + "?" + campaignQuery(source) +
           "&utm_content=" + std::string(seeAllContent);
}

}  // namespace KindredSettings

}  // namespace KindredKit
