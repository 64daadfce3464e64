// TEMPORARY: the key tap's owner replaces this file with the key tap.
// Until then the tap never starts and sees no keys.

#include "Marrowfen/KeyTap.h"

#include "Marrowfen/AppModel.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/PanelServices.h"

namespace Marrowfen {

class KeyTap::Private {
public:
    Private(Layers& layers, AppModel& model, PanelServices& panels) : layers(layers), model(model), panels(panels) {}
    Layers& layers;
    AppModel& model;
    PanelServices& panels;
};

KeyTap::KeyTap(Layers& layers, AppModel& model, PanelServices& panels)
    : d_(std::make_unique<Private>(layers, model, panels)) {
    model.attachKeyTap(this);
}

KeyTap::~KeyTap() {
    if (d_->model.keyTap() == this) d_->model.attachKeyTap(nullptr);
}

KeyTap& KeyTap::shared() {
    static KeyTap* tap = new KeyTap(Layers::real(), AppModel::shared(), PanelServices::real());
    return *tap;
}

bool KeyTap::start() { return false; }

void KeyTap::stop() {
    machine.cancel();
    sync();
}

void KeyTap::cut(const std::vector<Platform::FileURL>&) {}

void KeyTap::sync() {
    d_->model.cut.set(machine.pending());
    d_->panels.cutHUD.update(machine.pending(), d_->model.config.get().showCutHUD);
}

bool KeyTap::handle(const KeyEvent&) { return false; }

}  // namespace Marrowfen
