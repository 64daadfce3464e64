/*
 * Finds out from the disk whether a supported file manager is installed and whether the extension
 * for it is in place. The checks look in the folders of the Places they are given and keep no
 * result, so each call asks the disk again.
 */
#include "MarrowfenSync/ExtensionPresence.h"

#include "MarrowfenSync/ServiceMenus.h"
#include "Platform/FileSystem.h"
#include "Platform/Process.h"

#ifndef HALVANE_NAUTILUS_EXTENSION_DIR
#define HALVANE_NAUTILUS_EXTENSION_DIR "/usr/lib/x86_64-linux-gnu/nautilus/extensions-4"
#endif

namespace MarrowfenSync::ExtensionPresence {

namespace {

bool programInstalled(const Places& places, std::string_view name) {
    for (const auto& folder : places.programFolders) {
        if (Platform::Process::isExecutable(folder.appending(name).path())) return true;
    }
    return false;
}

}  // namespace

Places Places::standard() {
    return {Platform::FileURL(HALVANE_NAUTILUS_EXTENSION_DIR),
            ServiceMenus::standardFolder(),
            {Platform::FileURL("/usr/local/bin"), Platform::FileURL("/usr/bin"), Platform::FileURL("/bin")}};
}

bool nautilusInstalled(const Places& places) {
    return programInstalled(places, "nautilus");
}

bool dolphinInstalled(const Places& places) {
    return programInstalled(places, "dolphin");
}

bool moduleInstalled(const Places& places) {
    return Platform::FileSystem::exists(places.nautilusExtensionFolder.appending(moduleFileName));
}

bool serviceMenusInstalled(const Places& places) {
    return ServiceMenus::installed(places.serviceMenuFolder);
}

State state(const Places& places) {
    State out;
    // Either file manager is enough for each answer, and the two aren't matched: GNOME Files alone
    // with only the service menus installed gives both available and enabled.
    out.available = nautilusInstalled(places) || dolphinInstalled(places);
    out.enabled = moduleInstalled(places) || serviceMenusInstalled(places);
    return out;
}

}  // namespace MarrowfenSync::ExtensionPresence
