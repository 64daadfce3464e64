/*
 * Reports whether the file manager may be automated, sends it a request that needs that
 * permission, and hands settings to the extension registry. The overloads that take the layers
 * only pick out the parts they need and forward to the others.
 */
#include "Marrowfen/model/Permission.h"

#include "Marrowfen/Desktop/Layers.h"

namespace Marrowfen::Permission {

// An empty status and a code other than the three named both come out as unknown, so a caller
// can't tell them apart.
Automation automationFromStatus(std::optional<int> status) {
    if (!status) return Automation::unknown;
    switch (*status) {
    case AutomationConsent::allowedStatus:
        return Automation::allowed;
    case AutomationConsent::deniedStatus:
        return Automation::denied;
    case AutomationConsent::notAskedStatus:
        return Automation::notAsked;
    default:
        return Automation::unknown;
    }
}

Automation automation(const RunningApps& apps, AutomationConsent& consent) {
    if (!consent.isAvailable()) return Automation::unknown;
    // The first file manager running; without one the system is not asked
    // at all.
    for (std::string_view identifier : fileManagerIdentifiers) {
        const std::string fileManager(identifier);
        // List order decides: when two of the identifiers are running, the second one's consent
        // isn't looked at.
        if (!apps.withIdentifier(fileManager).empty()) return automationFromStatus(consent.status(fileManager));
    }
    return Automation::unknown;
}

Automation automation(Layers& layers) {
    return automation(layers.runningApps, layers.automationConsent);
}

void requestAutomation(FinderBridge& bridge) {
    // The answer does not matter, so no context receives it.
    bridge.frontFinderFolder(nullptr, [](std::optional<Platform::FileURL>) {});
}

void requestAutomation(Layers& layers) {
    requestAutomation(layers.finder);
}

void registerExtension(ExtensionRegistry& registry, const MarrowfenKit::MarrowfenConfig& settings) {
    registry.registerExtension(settings);
}

}  // namespace Marrowfen::Permission
