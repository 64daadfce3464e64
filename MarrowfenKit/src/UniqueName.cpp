/*
 * Finds a free name in a folder by trying the plain name first, then numbered ones from 2 up,
 * until the caller's test finds nothing there.
 */
#include "MarrowfenKit/UniqueName.h"

namespace MarrowfenKit::UniqueName {

std::string numberedName(std::string_view name, ItemKind kind, unsigned long long n) {
    // A dot in a folder's name starts no extension: "v1.2" becomes "v1.2 2".
    if (kind == ItemKind::folder) return std::string(name) + " " + std::to_string(n);
    Platform::NameParts parts = Platform::splitName(name);
    std::string out = parts.base + " " + std::to_string(n);
    if (!parts.extension.empty()) out += "." + parts.extension;
    return out;
}

Platform::FileURL url(std::string_view name, const Platform::FileURL& folder, ItemKind kind, const ExistsTest& exists) {
    Platform::FileURL candidate = folder.appending(name);
    for (unsigned long long n = 2; exists(candidate); ++n) {
        candidate = folder.appending(numberedName(name, kind, n));
    }
    return candidate;
}

}  // namespace MarrowfenKit::UniqueName
