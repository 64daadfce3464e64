#pragma once
// Accessibility trust for tests: the answer a test sets; counts the prompts.

#include "Marrowfen/Desktop/AccessibilityTrust.h"

#include <vector>

namespace Marrowfen {

class FakeAccessibilityTrust final : public AccessibilityTrust {
public:
    bool isTrusted() const override { return trusted; }
    bool isAvailable() const override { return available; }
    void prompt() override { ++prompts; }
    void showSettings(SettingsPage page) override { shownSettings.push_back(page); }

    bool trusted = false;
    int prompts = 0;
    std::vector<SettingsPage> shownSettings;
    bool available = true;
};

}  // namespace Marrowfen
