#pragma once
// Accessibility trust for tests: the answer a test sets; counts the prompts.

#include "Marrowfen/Desktop/AccessibilityTrust.h"

namespace Marrowfen {

class FakeAccessibilityTrust final : public AccessibilityTrust {
public:
    bool isTrusted() const override { return trusted; }
    bool isAvailable() const override { return available; }
    void prompt() override { ++prompts; }

    bool trusted = false;
    int prompts = 0;
    bool available = true;
};

}  // namespace Marrowfen
