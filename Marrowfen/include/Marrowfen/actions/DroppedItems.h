#pragma once
// Reads the items of a drop: the bytes of a "text/uri-list" (one URL per
// line, lines ending in CR LF or LF, "#" lines are comments) turned into
// file locations straight from their percent-encoded bytes, so that a name
// keeps its exact bytes. URLs that are not local file URLs are left out.

#include "Platform/FileURL.h"

#include <string_view>
#include <vector>

namespace Marrowfen {

inline constexpr const char* uriListMimeType = "text/uri-list";

std::vector<Platform::FileURL> fileURLsFromURIList(std::string_view uriList);

}  // namespace Marrowfen
