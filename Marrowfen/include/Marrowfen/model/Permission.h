#pragma once
// The application's dealings with the system's privacy controls and its
// file-manager extension: whether it may control the file manager, asking
// for that consent, registering the extension. The settings pages of the
// permissions are the layers' own (AccessibilityTrust, AutomationConsent,
// ExtensionStatus). Nothing here throws or reports to the user.

#include "MarrowfenKit/MarrowfenConfig.h"

#include <cstdint>
#include <optional>

namespace Marrowfen {

struct Layers;
class FinderBridge;
class RunningApps;
class AutomationConsent;
class ExtensionRegistry;

namespace Permission {

// May the application control the file manager with its script host?
enum class Automation : std::uint8_t {
    allowed,   // the system allows it
    denied,    // the user refused; only the system settings can change it
    notAsked,  // the system would have to ask the user first
    unknown,   // the file manager is not running, no target, or another answer
};

// Whether the system asks the user once before an application creates,
// renames or moves something on the Desktop, in Documents or Downloads or on
// an external drive. Linux asks nothing: only the file permissions count.
inline constexpr bool protectsUserFolders = false;

// The state for the system's status code: 0 allowed, -1743 denied, -1744
// not asked, anything else (or no status) unknown.
Automation automationFromStatus(std::optional<int> status);

// Never prompts. A system without the permission, or no running file
// manager: unknown, and neither the consent nor the running applications
// are asked at all.
Automation automation(const RunningApps& apps, AutomationConsent& consent);
Automation automation(Layers& layers);

// Runs the front-folder query once and drops its answer: sending it is what
// makes the system ask the user for consent.
void requestAutomation(FinderBridge& bridge);
void requestAutomation(Layers& layers);

// Registers the file-manager extension (at start and after each settings
// save, off the UI thread: SettingsWrites.h); menus written out as files
// show `settings`.
void registerExtension(ExtensionRegistry& registry, const MarrowfenKit::MarrowfenConfig& settings);

}  // namespace Permission
}  // namespace Marrowfen
