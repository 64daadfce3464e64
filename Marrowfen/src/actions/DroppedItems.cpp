/*
 * Reads a URI list line by line into file URLs, in order, leaving out comments, blank lines and
 * lines that do not parse.
 */
#include "Marrowfen/actions/DroppedItems.h"

namespace Marrowfen {

std::vector<Platform::FileURL> fileURLsFromURIList(std::string_view uriList) {
    std::vector<Platform::FileURL> urls;
    while (!uriList.empty()) {
        const size_t end = uriList.find('\n');
        std::string_view line = uriList.substr(0, end);
        // At npos, end + 1 would wrap to 0 and the loop would never end.
        uriList.remove_prefix(end == std::string_view::npos ? uriList.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (auto url = Platform::FileURL::fromURLString(line)) urls.push_back(std::move(*url));
    }
    return urls;
}

}  // namespace Marrowfen
