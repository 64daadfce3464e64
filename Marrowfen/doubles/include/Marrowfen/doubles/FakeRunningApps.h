#pragma once
// Running applications for tests: the list a test sets.

#include "Marrowfen/Desktop/RunningApps.h"

namespace Marrowfen {

// Scripted; records activations and counts the lookups by identifier.
class FakeRunningApps final : public RunningApps {
public:
    bool isAvailable() const override { return available; }
    std::vector<RunningApp> withIdentifier(const std::string& bundleIdentifier) const override;
    std::optional<RunningApp> frontmost() const override { return front; }
    std::optional<std::vector<WindowInfo>> windowList() const override { return windows; }
    std::optional<double> primaryScreenTop() const override { return screenTop; }
    bool activate(const RunningApp& app) override {
        activated.push_back(app);
        return true;
    }

    std::vector<RunningApp> apps;
    std::optional<RunningApp> front;
    std::optional<std::vector<WindowInfo>> windows;
    std::optional<double> screenTop = 1080;
    std::vector<RunningApp> activated;
    mutable int lookups = 0;
    bool available = true;
};

}  // namespace Marrowfen
