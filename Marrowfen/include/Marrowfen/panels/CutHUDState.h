#pragma once
// What the cut display's view shows: the last cut handed to the display
// (CutHUD::update). The display writes it, the view (CutHUDView) reads it.

#include "Marrowfen/base/Observable.h"
#include "MarrowfenKit/CutPasteMachine.h"

#include <optional>

namespace Marrowfen {

struct CutHUDState {
    Observable<std::optional<MarrowfenKit::PendingCut>> cut;
};

}  // namespace Marrowfen
