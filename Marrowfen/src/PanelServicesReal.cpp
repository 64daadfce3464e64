// TEMPORARY: the panels' owner replaces this file with the application's
// panels (the go-to panel, the cut display and the size panel). Until then
// the real services do nothing.

#include "Marrowfen/PanelServices.h"

namespace Marrowfen {

namespace {

class NoGoToPanel final : public GoToPanelService {
public:
    void show(std::optional<Platform::FileURL>) override {}
};

class NoCutHUD final : public CutHUDService {
public:
    void update(const std::optional<MarrowfenKit::PendingCut>&, bool) override {}
};

class NoSizePanel final : public SizePanelService {
public:
    void show(std::vector<Platform::FileURL>) override {}
};

}  // namespace

PanelServices& PanelServices::real() {
    static NoGoToPanel goTo;
    static NoCutHUD cutHUD;
    static NoSizePanel sizePanel;
    static PanelServices services{goTo, cutHUD, sizePanel};
    return services;
}

}  // namespace Marrowfen
