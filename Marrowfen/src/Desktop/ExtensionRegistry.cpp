#include "Marrowfen/Desktop/ExtensionRegistry.h"

#include "MarrowfenSync/ServiceMenus.h"
#include "Platform/Bundle.h"
#include "Platform/Process.h"

namespace Marrowfen {

// GNOME Files' module is installed with the program; what is written here is
// Dolphin's service menus, made from the extension's menus, whose items run
// the host program installed beside this one. Made on every call, as their
// Send To rows follow the settings, and written only where they changed.
void SystemExtensionRegistry::registerExtension(const MarrowfenKit::MarrowfenConfig& settings) {
    try {
        const auto host = (Platform::Bundle::executableFolder() / "marrowfen-sync-host").string();
        if (!Platform::Process::isExecutable(host)) return;
        auto environment = MarrowfenSync::FinderSyncEnvironment::standard();
        environment.settings = [settings] { return settings; };
        MarrowfenSync::ServiceMenus::install(MarrowfenSync::ServiceMenus::standardFolder(),
                                             MarrowfenSync::ServiceMenus::files(host, std::move(environment)));
    } catch (...) {
        // A file manager that cannot take the extension is left without it.
    }
}

}  // namespace Marrowfen
