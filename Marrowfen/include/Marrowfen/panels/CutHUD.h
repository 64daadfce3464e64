#pragma once
// The cut display: while a keyboard cut is pending, a small floating
// reminder at the bottom centre of the screen under the pointer names what
// is cut and offers to cancel it. It never takes the keyboard or activates
// the application, so the file manager keeps the keys that finish the cut.
//
// The key tap mirrors its pending cut here with update() each time it may
// have changed; the display has no timer and no opinion of its own about
// when a cut ends. Its cancel button calls the handler the key tap installs
// (which empties the tap's machine and mirrors that back here); the display
// itself touches no file and no pasteboard.

#include "Marrowfen/panels/CutHUDState.h"
#include "Marrowfen/model/PanelServices.h"
#include "MarrowfenKit/CutPasteMachine.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace Marrowfen {

class FloatingPanel;
class Screens;

class CutHUD final : public CutHUDService {
public:
    // What the view shows: the last cut handed to update().
    using HUDState = CutHUDState;

    explicit CutHUD(const Screens& screens);
    ~CutHUD() override;

    // Stores the cut; with a cut and `show` presents the display (made on
    // first use, re-measured and moved under the pointer on every call),
    // otherwise hides it.
    void update(const std::optional<MarrowfenKit::PendingCut>& cut, bool show) override;

    // What the cancel button runs.
    void setCancelHandler(std::function<void()> handler) { cancel_ = std::move(handler); }

    HUDState& state() { return state_; }
    // The display's window, once a cut was shown.
    FloatingPanel* panel() const { return panel_.get(); }

private:
    const Screens& screens_;
    HUDState state_;
    std::function<void()> cancel_;
    std::unique_ptr<FloatingPanel> panel_;
};

}  // namespace Marrowfen
