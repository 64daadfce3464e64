#pragma once
// One item that moved (or was renamed, or copied): where it was and where it
// is now. The unit of moves, renames and copies in the undo history.
//
// Nothing here throws.

#include "Platform/FileURL.h"

namespace MarrowfenKit {

struct Move {
    Platform::FileURL from;
    Platform::FileURL to;

    Move(Platform::FileURL from, Platform::FileURL to) : from(std::move(from)), to(std::move(to)) {}
    // The same move the other way round.
    Move reversed() const { return Move(to, from); }

    friend bool operator==(const Move&, const Move&) = default;
};

}  // namespace MarrowfenKit
