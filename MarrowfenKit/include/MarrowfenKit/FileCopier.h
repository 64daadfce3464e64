#pragma once
// Copying a selection into a folder (Send To when copying rather than
// moving), reporting what was copied so the copies can be undone.
//
// Errors: FileOpError for the checks before the first copy; a copy that
// fails is reported in the result, never thrown.

#include "MarrowfenKit/Move.h"
#include "MarrowfenKit/WorkJournal.h"
#include "Platform/FileURL.h"

#include <optional>
#include <string>
#include <vector>

namespace MarrowfenKit::FileCopier {

// What one copy run did.
struct Result {
    // One entry per item copied, in the order of the items: `from` is the
    // item's standardized location, `to` its copy.
    std::vector<Move> copies;
    // When a copy failed: "“<name>”: <the error's description>"; the items
    // after it were not tried.
    std::optional<std::string> failure;

    friend bool operator==(const Result&, const Result&) = default;
};

// Copies `items` into `folder`, each under its own name or the next free
// one ("a 2.txt", "README 2", "v1.2 2" for a folder); an item already in
// the folder is copied beside itself. Every check runs before the first
// copy: throws FileOpError notAFolder (folder first), then missing or
// intoItself (symbolic links resolved) for the first bad item. A copy that
// fails stops the run: the result holds the copies made before it and the
// failure text, and no partial copy of the failing item is left behind.
// Copies keep modes, times and user extended attributes, copy links as
// links and never replace anything. Each copy is written under a hidden
// staging name in the folder and renamed to its name only once complete;
// the staging names are journaled in `journals` (WorkJournal), so that the
// next start removes what a kill half-way leaves.
Result copy(const std::vector<Platform::FileURL>& items, const Platform::FileURL& folder,
            const JournalFolder& journals = {});

}  // namespace MarrowfenKit::FileCopier
