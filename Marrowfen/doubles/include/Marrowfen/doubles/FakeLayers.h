/*
 * Owns the fakes as public members beside one Layers object: the code under test gets the Layers,
 * while the test sets answers and reads logs on the members. Timed tasks and submitted jobs wait
 * until the test moves them on.
 */
#pragma once
// One fake of each desktop layer, for tests: build a model with
// FakeLayers::layers(), drive the clock with `scheduler.advance()` and the
// workers with `executor.drain()`.

#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/doubles/FakeAccessibilityTrust.h"
#include "Marrowfen/doubles/FakeAlertPresenter.h"
#include "Marrowfen/doubles/FakeAppActivation.h"
#include "Marrowfen/doubles/FakeAutomationConsent.h"
#include "Marrowfen/doubles/FakeBeep.h"
#include "Marrowfen/doubles/FakeCommandReceiver.h"
#include "Marrowfen/doubles/FakeExtensionRegistry.h"
#include "Marrowfen/doubles/FakeExtensionStatus.h"
#include "Marrowfen/doubles/FakeFileManagerBus.h"
#include "Marrowfen/doubles/FakeFinderBridge.h"
#include "Marrowfen/doubles/FakeFocusInspector.h"
#include "Marrowfen/doubles/FakeKeyPoster.h"
#include "Marrowfen/doubles/FakeLoginItems.h"
#include "Marrowfen/doubles/FakePasteboard.h"
#include "Marrowfen/doubles/FakeRunningApps.h"
#include "Marrowfen/doubles/FakeTrash.h"
#include "Marrowfen/doubles/FakeWindowOpener.h"
#include "Marrowfen/doubles/FakeWorkspace.h"
#include "Marrowfen/doubles/ManualExecutor.h"
#include "Marrowfen/doubles/ManualScheduler.h"

#include <memory>

namespace Marrowfen {

class FakeLayers {
public:
    FakeLayers();
    // A memberwise copy would share loginItems and extensionRegistry with the original through
    // their shared_ptr, mixing the two objects' counts.
    FakeLayers(const FakeLayers&) = delete;
    FakeLayers& operator=(const FakeLayers&) = delete;

    // The reference is good only while this object lives.
    Layers& layers() { return layers_; }

    ManualScheduler scheduler;
    // A job submitted by a task that scheduler.advance() runs stays queued here until drained, so
    // advance first, then drain.
    ManualExecutor executor;
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeAlertPresenter alerts;
    FakeAppActivation activation;
    FakeWindowOpener windowOpener;
    // Shared, as the layers share them with background jobs.
    std::shared_ptr<FakeLoginItems> loginItems = std::make_shared<FakeLoginItems>();
    FakeTrash trash;
    FakeFileManagerBus fileManagers;
    FakeRunningApps runningApps;
    FakeAccessibilityTrust accessibility;
    FakeExtensionStatus extensionStatus;
    FakeAutomationConsent automationConsent;
    FakeFocusInspector focus;
    FakeKeyPoster keyPoster;
    FakeCommandReceiver commands;
    std::shared_ptr<FakeExtensionRegistry> extensionRegistry = std::make_shared<FakeExtensionRegistry>();
    FakeBeep beep;
    FakeFinderBridge finder;

private:
    // Declared last, so it is built after the fakes and destroyed before them; keep new fakes
    // above it.
    Layers layers_;
};

}  // namespace Marrowfen
