#include "Marrowfen/Desktop/ExtensionRegistry.h"

#include "MarrowfenSync/ServiceMenus.h"
#include "Platform/InstallLayout.h"
#include "Platform/Process.h"

#include <system_error>

namespace Marrowfen {

// GNOME Files' module is installed with the program; what is written here is
// Dolphin's service menus, made from the extension's menus, whose items run
// the host program of this installation (or build folder) by its path. Made
// on every call, as their Send To rows follow the settings, and written only
// where they changed.
void SystemExtensionRegistry::registerExtension(const MarrowfenKit::MarrowfenConfig& settings) {
    try {
        namespace Layout = Platform::InstallLayout;
        const auto host = Layout::find(Layout::Folder::helpers, Layout::hostProgram);
        if (!host || !Platform::Process::isExecutable(host->string())) return;
        auto environment = MarrowfenSync::FinderSyncEnvironment::standard();
        environment.settings = [settings] { return settings; };
        MarrowfenSync::ServiceMenus::install(
            MarrowfenSync::ServiceMenus::standardFolder(),
            MarrowfenSync::ServiceMenus::files(host->string(), std::move(environment)));
    } catch (const std::system_error&) {
        // A file manager that cannot take the extension is left without it
        // (the service menus' folder could not be written).
    }
}

}  // namespace Marrowfen
