#pragma once
// A fresh application shell over fake layers for the shell's tests: a model
// with its settings file in a temporary folder, the shell with the real
// windows (offscreen) and recording hooks, and a log of what the hooks saw.

#include "Marrowfen/doubles/FakeFolderPicker.h"
#include "Marrowfen/doubles/FakeKeySource.h"
#include "Marrowfen/doubles/FakeOpenPanel.h"
#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/doubles/FakePanelServices.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/KeySource.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/actions/KeyTap.h"
#include "Marrowfen/application/MarrowfenApp.h"
#include "Marrowfen/model/PanelServices.h"
#include "Marrowfen/windows/SceneContent.h"
#include "MarrowfenKit/ConfigFile.h"
#include "TempDir.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

namespace MarrowfenTests {

struct ShellFixture {
    TestSupport::TempDir home;
    Marrowfen::FakeLayers fakes;
    Marrowfen::FakePanelServices panels;
    Marrowfen::AppModel model{fakes.layers(), settingsFile(), panels.services()};
    // The model's own key tap over a scripted key source.
    Marrowfen::FakeKeySource keys;
    Marrowfen::KeyTap tap{fakes.layers(), model, panels.services(), keys};
    Marrowfen::FakeFolderPicker folderPicker;
    Marrowfen::FakeOpenPanel openPanel;
    std::vector<std::string> log;
    std::vector<MarrowfenKit::FinderCommand> performed;
    bool exited = false;
    std::unique_ptr<Marrowfen::MarrowfenApp> app;

    ShellFixture() {
        // Accessibility exists and is granted unless a test says otherwise.
        fakes.accessibility.trusted = true;
        fakes.accessibility.available = true;
        fakes.windowOpener.stored = false;
        app = std::make_unique<Marrowfen::MarrowfenApp>(
            model, fakes.layers(), fakes.commands,
            Marrowfen::AppHooks{
                [this] {
                    log.push_back("start model");
                    model.start();
                },
                [this] { log.push_back("start updater"); },
                [this] { log.push_back("stop key tap"); },
                [this](const MarrowfenKit::FinderCommand& command, MarrowfenKit::CommandOrigin) {
                    log.push_back("perform " + command.url());
                    performed.push_back(command);
                },
                {},
                {},
            },
            Marrowfen::SceneFactories::standard({}, {folderPicker, openPanel}),
            [this] { log.push_back("check for updates"); }, [this] { exited = true; });
    }
    ~ShellFixture() { app.reset(); }

    Platform::FileURL settingsFile() const { return MarrowfenKit::ConfigFile::standardURL(home.url()); }

    void writeSettings(const MarrowfenKit::MarrowfenConfig& config) const {
        MarrowfenKit::ConfigFile::save(config, settingsFile());
    }

    // Launches and lets the label's start-up task run.
    void launch(std::optional<std::string> command = std::nullopt) {
        app->launch(std::move(command));
        QApplication::processEvents();
    }

    std::vector<std::string> openedWindows() const { return fakes.windowOpener.opened; }
};

}  // namespace MarrowfenTests
