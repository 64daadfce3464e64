#pragma once
// Renaming a batch of items in two phases, through temporary names, so that
// swapped names and changes of letter case alone work and a failure leaves
// every item under its old name. Batch renames and their undo both use it.

#include "MarrowfenKit/Move.h"
#include "MarrowfenKit/WorkJournal.h"

#include <vector>

namespace MarrowfenKit::RenameEngine {

// Carries out the moves through temporary names ".marrowfen-<token>-<k>" in
// each item's folder, never replacing anything. Throws FileOpError missing
// for the first missing source before anything moves, and for an item that
// vanishes during the batch; when a target is taken (FileOpError failed
// "“<name>” is already there.") or a move fails (its std::system_error,
// naming the item's old and new paths), every item is put back under its
// old name first, back through the temporary names so that swapped names
// are undone too. When an item cannot be put back, the error is a
// FileOpError failed that adds "“<old name>” was left as “<name>” in
// “<folder>”." for each such item.
//
// With a journal folder, the batch is journaled (WorkJournal) before the
// first rename: a process killed at any step leaves a journal from which
// the next start finishes or undoes the batch (Recovery.h). A journal that
// cannot be written stops the batch before anything moves (its
// std::system_error). A batch that could not put everything back keeps its
// journal, so the next start tries again.
void perform(const std::vector<Move>& moves, const JournalFolder& journals = {});

}  // namespace MarrowfenKit::RenameEngine
