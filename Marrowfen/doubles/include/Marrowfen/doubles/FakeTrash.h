#pragma once
// A trash for tests: records what it is given, fails on the URLs it is told to.

#include "Marrowfen/Desktop/Trash.h"

#include <set>
#include <string>
#include <vector>

namespace Marrowfen {

// Records the items; those in `failing` throw TrashError.
class FakeTrash final : public Trash {
public:
    void trash(const Platform::FileURL& url) override;

    std::vector<Platform::FileURL> trashed;
    std::set<std::string> failing;  // paths
};

}  // namespace Marrowfen
