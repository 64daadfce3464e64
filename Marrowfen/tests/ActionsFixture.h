#pragma once
// A fresh Actions over fakes, for tests: fake layers and panels, a model
// whose settings file lives in a temporary folder (so its templates folder
// does too), the key tap, a temporary home folder, fake menus, terminals and
// sharing, and dates written as "@<seconds since 1970>". File work runs when drain() is
// called.

#include "Marrowfen/actions/Actions.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/doubles/FakeMenuPresenter.h"
#include "Marrowfen/doubles/FakePanelServices.h"
#include "Marrowfen/doubles/FakeSharingServices.h"
#include "Marrowfen/doubles/FakeTerminalLauncher.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/TerminalLauncher.h"
#include "Marrowfen/actions/KeyTap.h"
#include "Marrowfen/model/PanelServices.h"
#include "MarrowfenKit/UndoLog.h"
#include "TempDir.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

class ActionsFixture {
public:
    // Whether the model has a settings file (and so a templates folder).
    enum class Settings { file, none };
    // Whether terminals and mail are the fakes or the system's (programs on $PATH).
    enum class Launchers { fake, system };

    // `alerts` and `executor` stand in for the fake ones when given.
    explicit ActionsFixture(Settings settings = Settings::file, Launchers launchers = Launchers::fake,
                            Marrowfen::AlertPresenter* alerts = nullptr, Marrowfen::Executor* executor = nullptr)
        : home(dir.folder("home")),
          layers(replacing(fakes.layers(), alerts ? *alerts : fakes.alerts, executor ? *executor : fakes.executor)),
          model(layers,
                settings == Settings::file ? std::optional(dir / "support/Marrowfen/config.json") : std::nullopt,
                panels.services()),
          keyTap(layers, model, panels.services()),
          actions(Marrowfen::ActionContext{
              model, keyTap, layers, panels.services(), menus,
              launchers == Launchers::fake ? static_cast<Marrowfen::TerminalLauncher&>(terminals) : pathTerminals,
              launchers == Launchers::fake ? static_cast<Marrowfen::SharingServices&>(sharing) : desktopSharing, home,
              std::nullopt,
              [](std::chrono::sys_seconds date) { return "@" + std::to_string(date.time_since_epoch().count()); }}) {}

    // Runs the queued file work and its results.
    int drain() { return fakes.executor.drain(); }

    // The undo titles, oldest first.
    std::vector<std::string> undoTitles() const {
        std::vector<std::string> titles;
        for (const auto& entry : model.undo.get().entries) titles.push_back(entry.title);
        return titles;
    }
    const MarrowfenKit::FileChange& lastChange() const { return model.undo.get().entries.back().change; }
    std::string notice() const { return model.lastNotice.get().value_or(""); }

    // Runs the command as the application would.
    void perform(MarrowfenKit::FinderAction action, std::optional<std::string> option = std::nullopt,
                 std::optional<Platform::FileURL> target = std::nullopt, std::vector<Platform::FileURL> items = {},
                 bool alternate = false) {
        actions.perform(
            MarrowfenKit::FinderCommand(action, std::move(option), std::move(target), std::move(items), alternate));
    }

    // Makes these items the pending cut, as the context menu's Cut would.
    void setPendingCut(std::vector<Platform::FileURL> items) {
        keyTap.machine.cutFromMenu(std::move(items), fakes.pasteboard.changeCount());
        keyTap.sync();
    }

    static Marrowfen::Layers replacing(Marrowfen::Layers& l, Marrowfen::AlertPresenter& alerts,
                                       Marrowfen::Executor& executor) {
        return Marrowfen::Layers{l.scheduler,
                                 executor,
                                 l.pasteboard,
                                 l.workspace,
                                 alerts,
                                 l.activation,
                                 l.windowOpener,
                                 l.loginItems,
                                 l.trash,
                                 l.fileManagers,
                                 l.runningApps,
                                 l.accessibility,
                                 l.extensionStatus,
                                 l.automationConsent,
                                 l.focus,
                                 l.keyPoster,
                                 l.commands,
                                 l.extensionRegistry,
                                 l.beep,
                                 l.finder};
    }

    TempDir dir;
    Platform::FileURL home;
    Marrowfen::FakeLayers fakes;
    Marrowfen::Layers layers;  // the fakes, with the alerts and executor given
    Marrowfen::FakePanelServices panels;
    Marrowfen::AppModel model;
    Marrowfen::KeyTap keyTap;
    Marrowfen::FakeMenuPresenter menus;
    Marrowfen::FakeTerminalLauncher terminals;
    Marrowfen::FakeSharingServices sharing;
    Marrowfen::PathTerminalLauncher pathTerminals;
    Marrowfen::DesktopSharingServices desktopSharing;
    Marrowfen::Actions actions;
};

}  // namespace TestSupport
