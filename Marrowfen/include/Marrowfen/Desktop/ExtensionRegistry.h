#pragma once
// Registering the application's file-manager extension with the desktop's
// file managers. The system form writes Dolphin's service menus
// (MarrowfenSync/ServiceMenus.h); GNOME Files' module is installed with the
// program.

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
