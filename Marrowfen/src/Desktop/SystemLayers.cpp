/*
 * Builds the system's desktop objects in one Forms and gathers them into a single Layers for
 * callers. SystemLayers owns the Forms, so what layers() and commands() return is valid only as
 * long as it lives.
 */
#include "Marrowfen/Desktop/SystemLayers.h"

#include "Marrowfen/Desktop/DesktopFinderBridge.h"
#include "Marrowfen/Desktop/FileManagerShow.h"
#include "MarrowfenSync/ExtensionPresence.h"

namespace Marrowfen {

namespace {

FileManagerInstallation installedFileManagers() {
    namespace Presence = MarrowfenSync::ExtensionPresence;
    const auto places = Presence::Places::standard();
    return {Presence::nautilusInstalled(places), Presence::moduleInstalled(places), Presence::dolphinInstalled(places)};
}

}  // namespace

// Members are initialised in the order declared and destroyed in reverse. Several take earlier
// ones: runningApps needs session, fileManagerShow needs runningApps and fileManagers, and finder
// needs focus and keyPoster as well. Moving one above what it uses would hand over an object not
// yet built.
struct SystemLayers::Forms {
    // The one place the session's kind is read.
    const SessionKind session = currentSessionKind();
    QtScheduler scheduler;
    ThreadExecutor executor;
    SystemPasteboard pasteboard;
    SessionFileManagerBus fileManagers;
    SystemRunningApps runningApps{session};
    FileManagerShow fileManagerShow{runningApps, fileManagers};
    // Given this pointer, the workspace reveals items through fileManagerShow; with null it would
    // call the file manager's bus service itself.
    SystemWorkspace workspace{&fileManagerShow};
    SystemAlertPresenter alerts;
    SystemAppActivation activation;
    StoredWindowOpener windowOpener;
    std::shared_ptr<XdgLoginItems> loginItems = std::make_shared<XdgLoginItems>();
    SystemTrash trash;
    SystemAccessibilityTrust accessibility;
    // The state is passed as a function, so it is read when asked for and not fixed at
    // construction.
    SystemExtensionStatus extensionStatus{{"nautilus", "dolphin"},
                                          [] { return MarrowfenSync::ExtensionPresence::state().enabled; }};
    SystemAutomationConsent automationConsent;
    SystemFocusInspector focus;
    SystemKeyPoster keyPoster{runningApps.desktop(), runningApps};
    ChannelCommandReceiver commands;
    std::shared_ptr<SystemExtensionRegistry> extensionRegistry = std::make_shared<SystemExtensionRegistry>();
    SystemBeep beep;
    DesktopFinderBridge finder{runningApps, fileManagers, focus, keyPoster, installedFileManagers, session};

    // Stays last, since it draws on nearly all the members above.
    Layers layers{
        scheduler,  executor,  pasteboard,   workspace,         alerts,        activation,      windowOpener,
        loginItems, trash,     fileManagers, runningApps,       accessibility, extensionStatus, automationConsent,
        focus,      keyPoster, commands,     extensionRegistry, beep,          finder};
};

SystemLayers::SystemLayers() : forms_(std::make_unique<Forms>()) {}

SystemLayers::~SystemLayers() = default;

Layers& SystemLayers::layers() {
    return forms_->layers;
}

ChannelCommandReceiver& SystemLayers::commands() {
    return forms_->commands;
}

}  // namespace Marrowfen
