#pragma once
// Sharing services for tests: the services a test sets, a log of shares.

#include "Marrowfen/Desktop/SharingServices.h"

#include <optional>
#include <utility>

namespace Marrowfen {

// Which services can take items is set by the test; every hand-over is
// logged.
class FakeSharingServices final : public SharingServices {
public:
    bool canPerform(SharingService service, const std::vector<Platform::FileURL>&) override {
        return service == SharingService::composeEmail ? mailAvailable : airDropAvailable;
    }
    bool perform(SharingService service, const std::vector<Platform::FileURL>& items) override {
        performed.emplace_back(service, items);
        return true;
    }

    bool mailAvailable = false;
    bool airDropAvailable = false;
    std::vector<std::pair<SharingService, std::vector<Platform::FileURL>>> performed;
};

}  // namespace Marrowfen
