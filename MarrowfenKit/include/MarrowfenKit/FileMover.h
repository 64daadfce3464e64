#pragma once
// Moving items into a folder under free names, with nothing half done left
// behind.
//
// Errors: FileOpError for the checks and for an item that vanished, else
// the failing move's std::system_error, thrown after the rollback.

#include "MarrowfenKit/Move.h"
#include "MarrowfenKit/WorkJournal.h"
#include "Platform/FileURL.h"

#include <vector>

namespace MarrowfenKit::FileMover {

// Moves `items` into `folder` and returns one Move per item that moved, in
// order; items already in the folder are skipped. Every check runs before
// the first move: throws FileOpError notAFolder (folder first), then missing
// or intoItself for the first bad item, with nothing moved. When a move
// fails, the moves already made are put back (newest first) and that move's
// std::system_error is thrown (FileOpError missing for an item that vanished
// during the batch). Across volumes only what the copy read is removed from
// the source: should anything new be there, the complete copy stays and the
// error says the source could not be removed completely. Names that are
// taken get free names (UniqueName); nothing is ever replaced, also when an
// item appears at the chosen name between the test and the move. A move
// across volumes writes its copy under a hidden staging name first,
// journaled in `journals` (WorkJournal), so that a kill half-way leaves no
// partial copy under the item's name and the next start removes the rest.
// The moves being put back after a failure are journaled before the first
// goes back, so that the next start finishes putting back what a kill
// leaves (Recovery.h).
std::vector<Move> move(const std::vector<Platform::FileURL>& items, const Platform::FileURL& folder,
                       const JournalFolder& journals = {});

}  // namespace MarrowfenKit::FileMover
