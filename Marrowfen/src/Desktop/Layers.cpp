/*
 * Assembles the layer objects in two sets: the system ones, created together on first use and
 * shared by the whole process, and the fake ones built by FakeLayers. Layers::real() and
 * realCommandReceiver() both go through realLayers(), so they reach the same single set.
 */
#include "Marrowfen/Desktop/Layers.h"

#include "MarrowfenSync/ExtensionPresence.h"

namespace Marrowfen {

namespace {

// Handed to the finder bridge as a function, not as a result; each call looks at the standard
// places again.
FileManagerInstallation installedFileManagers() {
    namespace Presence = MarrowfenSync::ExtensionPresence;
    const auto places = Presence::Places::standard();
    return {Presence::nautilusInstalled(places), Presence::moduleInstalled(places), Presence::dolphinInstalled(places)};
}

// The system forms, one each, for the life of the process.
struct RealLayers {
    QtScheduler scheduler;
    ThreadExecutor executor;
    SystemPasteboard pasteboard;
    SystemWorkspace workspace;
    SystemAlertPresenter alerts;
    SystemAppActivation activation;
    StoredWindowOpener windowOpener;
    XdgLoginItems loginItems;
    SystemTrash trash;
    SessionFileManagerBus fileManagers;
    SystemRunningApps runningApps;
    SystemAccessibilityTrust accessibility;
    SystemExtensionStatus extensionStatus{{"nautilus", "dolphin"},
                                          [] { return MarrowfenSync::ExtensionPresence::state().enabled; }};
    SystemAutomationConsent automationConsent;
    SystemFocusInspector focus;
    // Members are constructed in declaration order, so runningApps must stay above this line,
    // which already calls desktop() on it.
    SystemKeyPoster keyPoster{runningApps.desktop(), runningApps};
    ChannelCommandReceiver commands;
    SystemExtensionRegistry extensionRegistry;
    SystemBeep beep;
    DesktopFinderBridge finder{runningApps, fileManagers, focus, keyPoster, installedFileManagers};

    // Declared after the members it is built from. The arguments are matched by position, so their
    // order matters here and in FakeLayers.
    Layers layers{scheduler,     executor,     pasteboard,   workspace,   alerts,     activation,
                  windowOpener,  loginItems,   trash,        fileManagers, runningApps, accessibility,
                  extensionStatus, automationConsent, focus, keyPoster,   commands,   extensionRegistry,
                  beep,          finder};
};

// The first call must come after the QGuiApplication exists, because constructing the pasteboard
// fetches the application's clipboard and platform name.
RealLayers& realLayers() {
    // Never destroyed: the layers are used until the process ends.
    static RealLayers* layers = new RealLayers;
    return *layers;
}

}  // namespace

Layers& Layers::real() { return realLayers().layers; }

ChannelCommandReceiver& Layers::realCommandReceiver() { return realLayers().commands; }

FakeLayers::FakeLayers()
    : layers_{scheduler,     executor,     pasteboard,   workspace,   alerts,     activation,
              windowOpener,  loginItems,   trash,        fileManagers, runningApps, accessibility,
              extensionStatus, automationConsent, focus, keyPoster,   commands,   extensionRegistry,
              beep,          finder} {}

}  // namespace Marrowfen
