#pragma once
// What a start does with the journals of work that a killed process left
// behind (WorkJournal.h), so that no item stays under a hidden name and no
// hidden copy stays in a folder the user sees.
//
// A journal that a living process holds belongs to work still going on
// (another running copy of the program) and is not touched. Of the others:
// - a batch rename is made whole or undone, so that every item has its old
//   name or its new one: finished when every item had reached its staging
//   name or its new name and nothing takes a new name meanwhile; undone
//   otherwise, and always when the batch was being put back. An item whose
//   names are all taken by something new gets the next free variant of its
//   old name (UniqueName).
// - the hidden staging items of copies and zips are removed.
// Journals are looked for wherever JournalFolder::searched() says they may
// be: the journal folder, the folders where earlier versions kept them, and
// the folders beside the work that journals went to when the journal
// folder could not be written.
// A recovery run by the file-manager host leaves a notice of each
// recovered batch in the journal folder, so that it reaches the
// application, which takes the notices (and tells its own recovery's
// outcome itself).
//
// Errors: nothing throws; what could not be done is in the notices.

#include "MarrowfenKit/WorkJournal.h"

#include <string>
#include <vector>

namespace MarrowfenKit::Recovery {

// What one recovery found.
struct Report {
    enum class End { finished, undone };
    struct Batch {
        End end;
        std::size_t items;
        std::vector<std::string> problems;  // an item left under another name, "“a” is now “b”."
    };
    std::vector<Batch> renames;
    std::size_t stagingRemoved = 0;  // hidden copies and temporary folders removed
};

// Whether run() leaves a notice file of each recovered batch for the
// application to take, or only returns the report.
enum class Notices { left, returned };

// Recovers every abandoned journal of `folder` (nothing without a folder),
// then tidies what held them (JournalFolder::tidy).
Report run(const JournalFolder& folder, Notices notices = Notices::left);

// The notice text of one recovered batch.
std::string noticeText(const Report::Batch& batch);

// The notices left in `folder` and its former folders (by another
// process), oldest first in each; each is removed as it is taken, so each
// is shown once.
std::vector<std::string> takeNotices(const JournalFolder& folder);

}  // namespace MarrowfenKit::Recovery
