#pragma once
// The checks that every "put these items into that folder" batch runs
// before it changes anything (moves and copies share them).

#include "Platform/FileURL.h"

#include <vector>

namespace MarrowfenKit::ItemChecks {

// Throws FileOpError for the first problem, in this order: the folder is no
// folder (links followed) → notAFolder; then per item, in order, nothing at
// its path (links followed) → missing, or the item is the folder or contains
// it → intoItself. Paths compare byte for byte and also as text under
// canonical equivalence (precomposed and decomposed names are equal).
// Returns the folder's location standardized and with links resolved.
Platform::FileURL checkItemsInto(const std::vector<Platform::FileURL>& items, const Platform::FileURL& folder);

}  // namespace MarrowfenKit::ItemChecks
