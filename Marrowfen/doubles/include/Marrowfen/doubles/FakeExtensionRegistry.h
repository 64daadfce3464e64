#pragma once
// An extension registry for tests: counts the registrations.

#include "Marrowfen/Desktop/ExtensionRegistry.h"

namespace Marrowfen {

class FakeExtensionRegistry final : public ExtensionRegistry {
public:
    void registerExtension(const MarrowfenKit::MarrowfenConfig&) override { ++registerCalls; }
    int registerCalls = 0;
};

}  // namespace Marrowfen
