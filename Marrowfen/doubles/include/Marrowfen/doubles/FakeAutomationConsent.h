#pragma once
// Automation consent for tests: the answer a test sets.

#include "Marrowfen/Desktop/AutomationConsent.h"

#include <vector>

namespace Marrowfen {

// Answers `answer`; logs each identifier asked.
class FakeAutomationConsent final : public AutomationConsent {
public:
    std::optional<int> status(const std::string& bundleIdentifier) override {
        asked.push_back(bundleIdentifier);
        return answer;
    }
    bool isAvailable() const override { return available; }
    void showSettings() override { ++settingsShown; }

    std::optional<int> answer = allowedStatus;
    bool available = true;
    std::vector<std::string> asked;
    int settingsShown = 0;
};

}  // namespace Marrowfen
