#include "Marrowfen/Desktop/AppActivation.h"

#include "Marrowfen/Desktop/WindowOpener.h"

namespace Marrowfen {

// Each window raises and activates itself as it is shown; nothing else is
// brought forward.
void SystemAppActivation::activate() {}

void openAppWindow(const std::string& windowId, AppActivation& activation, WindowOpener& opener) {
    activation.setPolicy(ActivationPolicy::regular);
    opener.open(windowId);
    activation.activate();
}

}  // namespace Marrowfen
