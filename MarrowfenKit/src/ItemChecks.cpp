/*
 * Resolves the folder's real location once, then tests the items against it in order, stopping at
 * the first failure.
 */
#include "ItemChecks.h"

#include "MarrowfenKit/FileOpError.h"
#include "Platform/FileSystem.h"

namespace MarrowfenKit::ItemChecks {

Platform::FileURL checkItemsInto(const std::vector<Platform::FileURL>& items, const Platform::FileURL& folder) {
    namespace fs = Platform::FileSystem;
    if (!fs::isDirectory(folder)) throw FileOpError::notAFolder(folder.path());
    Platform::FileURL destination = folder.standardized().resolvingSymlinks();
    for (const auto& item : items) {
        if (!fs::exists(item)) throw FileOpError::missing(item.path());
        // Both sides have their links resolved, so moving /a into a link that leads to /a/b is
        // caught too.
        if (destination.isSameOrInside(item.standardized().resolvingSymlinks())) {
            throw FileOpError::intoItself(item.path());
        }
    }
    // FileMover::move compares this path with each item's parent to skip items already there.
    return destination;
}

}  // namespace MarrowfenKit::ItemChecks
