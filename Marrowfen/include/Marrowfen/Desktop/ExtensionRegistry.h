#pragma once
// Registering the application's file-manager extension with the desktop's
// file managers. The system form writes Dolphin's service menus
// (MarrowfenSync/ServiceMenus.h); GNOME Files' module is installed with the
// program.

#include "MarrowfenKit/MarrowfenConfig.h"

namespace Marrowfen {

class ExtensionRegistry {
public:
    virtual ~ExtensionRegistry() = default;
    // Registers the extension; never reports a failure (a file manager that
    // cannot take it is left without it). Menus written out as files show
    // `settings` (their Send To favourites), the application's own copy, so
    // the settings file is not read again.
    virtual void registerExtension(const MarrowfenKit::MarrowfenConfig& settings) = 0;
};

class SystemExtensionRegistry final : public ExtensionRegistry {
public:
    void registerExtension(const MarrowfenKit::MarrowfenConfig& settings) override;
};

}  // namespace Marrowfen
