/*
 * Gathers the separate fakes into `layers_`. The list is positional, so its order must follow that
 * of the type of `layers_`.
 */
#include "Marrowfen/doubles/FakeLayers.h"

namespace Marrowfen {

FakeLayers::FakeLayers()
    : layers_{scheduler,  executor,  pasteboard,   workspace,         alerts,        activation,      windowOpener,
              loginItems, trash,     fileManagers, runningApps,       accessibility, extensionStatus, automationConsent,
              focus,      keyPoster, commands,     extensionRegistry, beep,          finder} {}

}  // namespace Marrowfen
