#pragma once
// Recording panels for tests: what the core asked the go-to panel, the cut
// display and the size panel to show.

#include "Marrowfen/model/PanelServices.h"

namespace Marrowfen {

class FakeGoToPanel final : public GoToPanelService {
public:
    void show(std::optional<Platform::FileURL> base, MarrowfenKit::CommandOrigin origin) override {
        shown.push_back(std::move(base));
        shownOrigins.push_back(origin);
    }
    using GoToPanelService::show;
    std::vector<std::optional<Platform::FileURL>> shown;
    std::vector<MarrowfenKit::CommandOrigin> shownOrigins;  // the origin of each show
};

class FakeCutHUD final : public CutHUDService {
public:
    struct Update {
        std::optional<MarrowfenKit::PendingCut> cut;
        bool show;
        friend bool operator==(const Update&, const Update&) = default;
    };
    void update(const std::optional<MarrowfenKit::PendingCut>& cut, bool show) override {
        updates.push_back({cut, show});
    }
    std::vector<Update> updates;
};

class FakeSizePanel final : public SizePanelService {
public:
    void show(std::vector<Platform::FileURL> urls) override { shown.push_back(std::move(urls)); }
    std::vector<std::vector<Platform::FileURL>> shown;
};

// One recording fake of each.
class FakePanelServices {
public:
    FakePanelServices() = default;
    FakePanelServices(const FakePanelServices&) = delete;
    FakePanelServices& operator=(const FakePanelServices&) = delete;

    PanelServices& services() { return services_; }

    FakeGoToPanel goTo;
    FakeCutHUD cutHUD;
    FakeSizePanel sizePanel;

private:
    PanelServices services_{goTo, cutHUD, sizePanel};
};

}  // namespace Marrowfen
