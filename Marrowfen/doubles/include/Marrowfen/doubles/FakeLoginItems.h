#pragma once
// Login items for tests: a registration state in memory, failing as told.

#include "Marrowfen/Desktop/LoginItems.h"

namespace Marrowfen {

class FakeLoginItems final : public LoginItems {
public:
    void registerItem() override;
    void unregisterItem() override;
    Status status() const override { return status_; }

    // When set, the next register/unregister throws LoginItemError(failure).
    std::optional<std::string> failure;
    int registerCalls = 0;
    int unregisterCalls = 0;

private:
    Status status_ = Status::notRegistered;
};

}  // namespace Marrowfen
