/*
 * Shows a floating panel while a cut is pending and display is wanted, and hides it otherwise. The
 * panel is built at the first showing and reused.
 */
#include "Marrowfen/panels/CutHUD.h"

#include "Marrowfen/panels/CutHUDView.h"
#include "Marrowfen/panels/FloatingPanel.h"

namespace Marrowfen {

CutHUD::CutHUD(const Screens& screens) : screens_(screens) {}

CutHUD::~CutHUD() = default;

void CutHUD::update(const std::optional<MarrowfenKit::PendingCut>& cut, bool show) {
    state_.cut.set(cut);
    if (cut && show) {
        if (!panel_) {
            auto* view = new CutHUDView(state_, [this] {
                // Read at the click, so a handler set after the panel was built is used.
                if (cancel_) cancel_();
            });
            panel_ = std::make_unique<FloatingPanel>(view, screens_);
            panel_->setObjectName(QStringLiteral("cutDisplay"));
        }
        panel_->present();
    } else if (panel_) {
        panel_->hide();
    }
}

}  // namespace Marrowfen
