#pragma once
// An extension registry for tests: counts the registrations.

#include "Marrowfen/Desktop/ExtensionRegistry.h"

#include <functional>

namespace Marrowfen {

class FakeExtensionRegistry final : public ExtensionRegistry {
public:
    void registerExtension(const MarrowfenKit::MarrowfenConfig&) override {
        if (registering) registering();
        ++registerCalls;
    }
    int registerCalls = 0;
    // Runs at each registration before it is counted, on the registering
    // thread: a test holds a registration there as a hung disk would.
    std::function<void()> registering;
};

}  // namespace Marrowfen
