#include "Marrowfen/Desktop/ExtensionRegistry.h"

namespace Marrowfen {

// Installing the extension into the desktop's file managers belongs to the
// file-manager integration; until it is in place there is nothing to do.
void SystemExtensionRegistry::registerExtension() {}

}  // namespace Marrowfen
