#pragma once
// Batch renames: new names from a RenameRule (RenameNaming.h), a preview
// with a status per item (RenamePreview.h), and two-phase renaming through
// temporary names so that swaps and case-only changes work and a failure
// leaves every item under its old name (TwoPhaseRename.h).
//
// Errors: RenameEngine::PatternError from naming; FileOpError, or the
// failing rename's std::system_error, from apply and perform.

#include "MarrowfenKit/RenameNaming.h"
#include "MarrowfenKit/RenamePreview.h"
#include "MarrowfenKit/TwoPhaseRename.h"

#include <vector>

namespace MarrowfenKit::RenameEngine {

// Renames the preview's changes (journaled in `journals`, see perform) and
// returns them. Throws FileOpError failed (pattern error) or conflicts (rows
// with problems) before touching anything, else whatever perform throws.
std::vector<Move> apply(const RenamePreview& preview, const JournalFolder& journals = {});

}  // namespace MarrowfenKit::RenameEngine
