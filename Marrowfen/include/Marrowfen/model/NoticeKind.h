#pragma once
// What a notice reports, said by whoever posts it (AppModel::notice). The
// kind decides the mark the notice line carries:
//
//   success      what was asked is done: "Moved 2 items."          green check
//   failure      something failed or was refused: "Couldn't …",
//                "Nothing is cut. …", "Select something … first."   warning mark
//   information  neither: work under way or nothing to do:
//                "Copying 3 items to Desktop…",
//                "They're already in that folder."                 no mark
//
// A line that joins several notices carries the mark of the gravest of
// them, so a failure is never shown under a success's mark.

#include <algorithm>
#include <cstdint>

namespace Marrowfen {

// In rising gravity.
enum class NoticeKind : std::uint8_t { success, information, failure };

// The kind of a line that joins a notice of kind `a` and one of kind `b`.
constexpr NoticeKind gravest(NoticeKind a, NoticeKind b) {
    return std::max(a, b);
}

}  // namespace Marrowfen
