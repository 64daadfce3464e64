#include "ItemChecks.h"

#include "MarrowfenKit/FileOpError.h"
#include "Platform/FileSystem.h"
#include "Platform/Unicode.h"

namespace MarrowfenKit::ItemChecks {

namespace {

bool isSameOrBelow(const std::string& inner, const std::string& outer) {
    if (inner == outer || outer == "/") return true;
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
}

// Whether `inner` is `outer` or lies below it: byte for byte, as the file
// system nests them, or under canonical equivalence. The byte test comes
// first because normalizing replaces bytes that are not UTF-8, and only in a
// text that needs normalizing, so a name such as "caf\xE9" need not stay a
// prefix of the normalized path below it.
bool isSameOrInside(const std::string& inner, const std::string& outer) {
    if (isSameOrBelow(inner, outer)) return true;
    return isSameOrBelow(Platform::Unicode::nfd(inner), Platform::Unicode::nfd(outer));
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
