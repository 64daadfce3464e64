#pragma once
// A key poster for tests: records the posted key events.

#include "Marrowfen/Desktop/KeyPoster.h"

#include <set>

namespace Marrowfen {

// Logs the posted events; phases in `failing` are not created.
class FakeKeyPoster final : public KeyPoster {
public:
    struct Posted {
        SyntheticKeyEvent event;
        pid_t pid;
        friend bool operator==(const Posted&, const Posted&) = default;
    };

    bool isAvailable() const override { return available; }
    bool post(const SyntheticKeyEvent& event, pid_t pid) override {
        if (failing.count(event.phase) != 0) return false;
        posted.push_back({event, pid});
        return true;
    }

    std::vector<Posted> posted;
    std::set<SyntheticKeyEvent::Phase> failing;
    bool available = true;
};

}  // namespace Marrowfen
