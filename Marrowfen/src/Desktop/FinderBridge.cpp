/*
 * Tells whether an application identifier is one of the known file managers; a missing identifier
 * counts as no.
 */
#include "Marrowfen/Desktop/FinderBridge.h"

#include <algorithm>

namespace Marrowfen {

bool isFileManagerIdentifier(const std::optional<std::string>& identifier) {
    if (!identifier) return false;
    return std::find(fileManagerIdentifiers.begin(), fileManagerIdentifiers.end(), *identifier) !=
           fileManagerIdentifiers.end();
}

}  // namespace Marrowfen
