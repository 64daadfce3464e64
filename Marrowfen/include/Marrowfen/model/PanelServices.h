#pragma once
// What the application core asks of the panels: the go-to-path panel, the
// cut display and the size panel. The panels implement these interfaces;
// the recording fakes of Marrowfen/doubles/FakePanelServices.h stand in for
// them in tests. All UI thread.

#include "MarrowfenKit/CommandOrigin.h"
#include "MarrowfenKit/CutPasteMachine.h"
#include "Platform/FileURL.h"

#include <optional>
#include <vector>

namespace Marrowfen {

class GoToPanelService {
public:
    virtual ~GoToPanelService() = default;
    // Resets the panel to `base` and shows it, key, over the file manager's
    // front window. No base: the file manager's front folder is asked for
    // (the home folder when there is none). Its go shows the item in the
    // file manager the panel was asked from (`origin`: Dolphin's menus).
    virtual void show(std::optional<Platform::FileURL> base, MarrowfenKit::CommandOrigin origin) = 0;
    void show(std::optional<Platform::FileURL> base) { show(std::move(base), MarrowfenKit::CommandOrigin::unknown); }
};

class CutHUDService {
public:
    virtual ~CutHUDService() = default;
    // Stores the pending cut for the display; presents the display when a
    // cut is given and `show` is true, otherwise orders it out.
    virtual void update(const std::optional<MarrowfenKit::PendingCut>& cut, bool show) = 0;
};

class SizePanelService {
public:
    virtual ~SizePanelService() = default;
    // Stops the running measurement, shows one row per URL and starts
    // measuring them. Returns at once.
    virtual void show(std::vector<Platform::FileURL> urls) = 0;
};

// The three, as handed to the model, the key tap and the actions.
struct PanelServices {
    GoToPanelService& goTo;
    CutHUDService& cutHUD;
    SizePanelService& sizePanel;
};

}  // namespace Marrowfen
