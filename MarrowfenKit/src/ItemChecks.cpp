#include "ItemChecks.h"

#include "MarrowfenKit/FileOpError.h"
#include "Platform/FileSystem.h"
#include "Platform/Unicode.h"

namespace MarrowfenKit::ItemChecks {

namespace {

// Whether `inner` is `outer` or lies below it.
bool isSameOrInside(const std::string& inner, const std::string& outer) {
    std::string a = Platform::Unicode::nfd(inner), b = Platform::Unicode::nfd(outer);
    if (a == b || b == "/") return true;
    return a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '/';
}

}  // namespace

Platform::FileURL checkItemsInto(const std::vector<Platform::FileURL>& items, const Platform::FileURL& folder) {
    namespace fs = Platform::FileSystem;
    if (!fs::isDirectory(folder)) throw FileOpError::notAFolder(folder.path());
    Platform::FileURL destination = folder.standardized().resolvingSymlinks();
    for (const auto& item : items) {
        if (!fs::exists(item)) throw FileOpError::missing(item.path());
        if (isSameOrInside(destination.path(), item.standardized().resolvingSymlinks().path())) {
            throw FileOpError::intoItself(item.path());
        }
    }
    return destination;
}

}  // namespace MarrowfenKit::ItemChecks
