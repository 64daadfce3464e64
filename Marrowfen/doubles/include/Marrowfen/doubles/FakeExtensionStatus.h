#pragma once
// The extension's status for tests: the answers a test sets; counts the management windows shown.

#include "Marrowfen/Desktop/ExtensionStatus.h"

namespace Marrowfen {

class FakeExtensionStatus final : public ExtensionStatus {
public:
    bool isEnabled() const override { return enabled; }
    bool isAvailable() const override { return available; }
    bool hasManagementInterface() const override { return managementInterface; }
    void showManagementInterface() override { ++managementShown; }

    bool enabled = false;
    int managementShown = 0;
    bool available = true;
    bool managementInterface = true;
};

}  // namespace Marrowfen
