#pragma once
// Sharing services for tests: the services a test sets, a log of shares.

#include "Marrowfen/Desktop/SharingServices.h"

#include <optional>
#include <utility>

namespace Marrowfen {

// Which services can take items is set by the test (and read when a check
// is made); every hand-over is logged, with what it runs on a later refusal.
class FakeSharingServices final : public SharingServices {
public:
    Check check(SharingService service, std::vector<Platform::FileURL>) override {
        const bool available = service == SharingService::composeEmail ? mailAvailable : airDropAvailable;
        return [service, available]() -> std::optional<SharingOffer> {
            if (!available) return std::nullopt;
            return SharingOffer{service, "fake"};
        };
    }
    bool perform(const SharingOffer& offer, const std::vector<Platform::FileURL>& items, QObject*,
                 std::function<void()> refused) override {
        performed.emplace_back(offer.service, items);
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
