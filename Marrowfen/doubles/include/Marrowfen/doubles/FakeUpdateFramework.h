#pragma once
// An update framework for tests: counts what it is asked.

#include "Marrowfen/update/UpdateFramework.h"

namespace Marrowfen {

// Counts what it is asked; the feed is whatever the test sets.
class FakeUpdateFramework final : public UpdateFramework {
public:
    void start() override { ++starts; }
    std::optional<std::string> feedURL() const override { return feed; }
    void checkForUpdates() override { ++userChecks; }

    std::optional<std::string> feed;
    int starts = 0;
    int userChecks = 0;
};

}  // namespace Marrowfen
