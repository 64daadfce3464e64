/*
 * Filters the preset apps by exact identifier, keeping their order, and counts the lookups.
 */
#include "Marrowfen/doubles/FakeRunningApps.h"

namespace Marrowfen {

std::vector<RunningApp> FakeRunningApps::withIdentifier(const std::string& bundleIdentifier) const {
    ++lookups;
    std::vector<RunningApp> found;
    for (const auto& app : apps) {
        // An app without an identifier matches nothing.
        if (app.bundleIdentifier && *app.bundleIdentifier == bundleIdentifier) found.push_back(app);
    }
    return found;
}

}  // namespace Marrowfen
