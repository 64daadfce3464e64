#pragma once
// An application model over fake layers, for tests of the batch-rename
// model and window: the clock moves with `advance`, file work and preview
// jobs run with `settle` (advancing the clock settles too, so a preview
// refresh it starts has come back).

#include "Marrowfen/doubles/FakeLayers.h"
#include "Marrowfen/doubles/FakePanelServices.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/model/PanelServices.h"
#include "Platform/FileSystem.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

struct RenameFixture {
    explicit RenameFixture(std::optional<Platform::FileURL> settingsFile = std::nullopt)
        : app(std::make_unique<Marrowfen::AppModel>(fakes.layers(), std::move(settingsFile), panels.services())) {}

    Marrowfen::FakeLayers fakes;
    Marrowfen::FakePanelServices panels;
    std::unique_ptr<Marrowfen::AppModel> app;

    Marrowfen::RenameModel& rename() { return app->rename; }
    void advance(int milliseconds) {
        fakes.scheduler.advance(Marrowfen::Duration(milliseconds));
        settle();
    }
    // Runs the queued jobs (preview refreshes, renames, undos) and hands
    // back the results.
    void settle() { fakes.executor.drain(); }

    // Edits one field of the rule, as the window's controls do.
    template <class Fn>
    void editRule(Fn&& fn) {
        auto rule = rename().rule.get();
        fn(rule);
        rename().rule.set(rule);
    }

    // Lists `urls`, edits the rule with `fn` and refreshes the preview at
    // once, without waiting for the pause after an edit.
    template <class Fn>
    void preview(const std::vector<Platform::FileURL>& urls, Fn&& fn) {
        rename().add(urls);
        editRule(std::forward<Fn>(fn));
        rename().refreshPreview();
        settle();
    }
    // Applies the preview and runs the file work it queued.
    void applyAndSettle() {
        rename().apply();
        settle();
    }

    std::vector<std::string> listedNames() {
        std::vector<std::string> names;
        for (const auto& url : rename().urls.get()) names.push_back(url.lastPathComponent());
        return names;
    }
};

}  // namespace TestSupport
