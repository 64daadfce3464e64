#pragma once
// Registering the application's file-manager extension with the desktop's
// file managers. The system form belongs to the file-manager integration; it
// does nothing until that is in place.

namespace Marrowfen {

class ExtensionRegistry {
public:
    virtual ~ExtensionRegistry() = default;
    // Registers the extension; never reports a failure (a file manager that
    // cannot take it is left without it).
    virtual void registerExtension() = 0;
};

class SystemExtensionRegistry final : public ExtensionRegistry {
public:
    void registerExtension() override;
};

class FakeExtensionRegistry final : public ExtensionRegistry {
public:
    void registerExtension() override { ++registerCalls; }
    int registerCalls = 0;
};

}  // namespace Marrowfen
