#pragma once
// The bundle of desktop layers the application's objects are built over.
//
// SystemLayers (SystemLayers.h) owns the system forms; the application
// object owns one for its life. Tests build theirs with FakeLayers
// (Marrowfen/doubles/FakeLayers.h).
//
// The layers that jobs on the reading executor call (the login item's
// status and changes, the extension's registration with the settings'
// writes) are shared with those jobs: quitting may leave such a job behind,
// still running, and what it calls must outlive it.

#include "Marrowfen/Desktop/AccessibilityTrust.h"
#include "Marrowfen/Desktop/AlertPresenter.h"
#include "Marrowfen/Desktop/AppActivation.h"
#include "Marrowfen/Desktop/AutomationConsent.h"
#include "Marrowfen/Desktop/Beep.h"
#include "Marrowfen/Desktop/CommandReceiver.h"
#include "Marrowfen/Desktop/Executor.h"
#include "Marrowfen/Desktop/ExtensionRegistry.h"
#include "Marrowfen/Desktop/ExtensionStatus.h"
#include "Marrowfen/Desktop/FileManagerBus.h"
#include "Marrowfen/Desktop/FocusInspector.h"
#include "Marrowfen/Desktop/KeyPoster.h"
#include "Marrowfen/Desktop/LoginItems.h"
#include "Marrowfen/Desktop/Pasteboard.h"
#include "Marrowfen/Desktop/RunningApps.h"
#include "Marrowfen/Desktop/Scheduler.h"
#include "Marrowfen/Desktop/Trash.h"
#include "Marrowfen/Desktop/WindowOpener.h"
#include "Marrowfen/Desktop/Workspace.h"
#include "Marrowfen/Desktop/FinderBridge.h"

#include <memory>

namespace Marrowfen {

struct Layers {
    Scheduler& scheduler;
    Executor& executor;
    Pasteboard& pasteboard;
    Workspace& workspace;
    AlertPresenter& alerts;
    AppActivation& activation;
    WindowOpener& windowOpener;
    std::shared_ptr<LoginItems> loginItems;
    Trash& trash;
    FileManagerBus& fileManagers;
    RunningApps& runningApps;
    AccessibilityTrust& accessibility;
    ExtensionStatus& extensionStatus;
    AutomationConsent& automationConsent;
    FocusInspector& focus;
    KeyPoster& keyPoster;
    CommandReceiver& commands;
    std::shared_ptr<ExtensionRegistry> extensionRegistry;
    Beep& beep;
    FinderBridge& finder;  // the bridge over the layers above
};

}  // namespace Marrowfen
