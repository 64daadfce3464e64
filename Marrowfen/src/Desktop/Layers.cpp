#include "Marrowfen/Desktop/Layers.h"

#include "MarrowfenSync/ExtensionPresence.h"

namespace Marrowfen {

namespace {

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
    ProcessScriptRunner scripts{executor};
    SystemRunningApps runningApps;
    SystemAccessibilityTrust accessibility;
    SystemExtensionStatus extensionStatus{{"nautilus", "dolphin"},
                                          [] { return MarrowfenSync::ExtensionPresence::state().enabled; }};
    SystemAutomationConsent automationConsent;
    SystemFocusInspector focus;
    SystemKeyPoster keyPoster;
    ChannelCommandReceiver commands;
    SystemExtensionRegistry extensionRegistry;
    SystemBeep beep;
    DesktopFinderBridge finder{scripts, runningApps, focus, keyPoster};

    Layers layers{scheduler,     executor,     pasteboard,   workspace,   alerts,     activation,
                  windowOpener,  loginItems,   trash,        scripts,     runningApps, accessibility,
                  extensionStatus, automationConsent, focus, keyPoster,   commands,   extensionRegistry,
                  beep,          finder};
};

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
              windowOpener,  loginItems,   trash,        scripts,     runningApps, accessibility,
              extensionStatus, automationConsent, focus, keyPoster,   commands,   extensionRegistry,
              beep,          finder} {}

}  // namespace Marrowfen
