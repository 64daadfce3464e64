#pragma once
// Sharing services for tests: the services a test sets, a log of shares.

#include "Marrowfen/Desktop/SharingServices.h"

#include <optional>
#include <utility>

namespace Marrowfen {

// Which services can take items is set by the test; every hand-over is
// logged, with what it runs on a later refusal.
class FakeSharingServices final : public SharingServices {
public:
    bool canPerform(SharingService service, const std::vector<Platform::FileURL>&) override {
        return service == SharingService::composeEmail ? mailAvailable : airDropAvailable;
    }
    bool perform(SharingService service, const std::vector<Platform::FileURL>& items, QObject*,
                 std::function<void()> refused) override {
        performed.emplace_back(service, items);
        lastRefusal = std::move(refused);
        return true;
    }

    bool mailAvailable = false;
    bool airDropAvailable = false;
    std::vector<std::pair<SharingService, std::vector<Platform::FileURL>>> performed;
    // What the last hand-over runs should the service refuse the items; a
    // test calls it to play that.
    std::function<void()> lastRefusal;
};

}  // namespace Marrowfen
