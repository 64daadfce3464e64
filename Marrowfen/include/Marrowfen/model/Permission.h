#pragma once
// The application's dealings with the system's privacy controls and its
// file-manager extension: whether it may control the file manager, asking
// for that consent, registering the extension, opening a settings page.
// Nothing here throws or reports to the user.

#include "MarrowfenKit/MarrowfenConfig.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace Marrowfen {

struct Layers;
class FinderBridge;
class RunningApps;
class AutomationConsent;
class ExtensionRegistry;
class Workspace;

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

// The settings pages the Setup pane opens.
inline constexpr std::string_view accessibilitySettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
inline constexpr std::string_view automationSettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation";
inline constexpr std::string_view inputMonitoringSettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent";

// The state for the system's status code: 0 allowed, -1743 denied, -1744
// not asked, anything else (or no status) unknown.
Automation automationFromStatus(std::optional<int> status);

// Never prompts. No running file manager: unknown, and the consent is not
// asked at all.
Automation automation(const RunningApps& apps, AutomationConsent& consent);
Automation automation(Layers& layers);

// Runs the front-folder query once and drops its answer: sending it is what
// makes the system ask the user for consent.
void requestAutomation(FinderBridge& bridge);
void requestAutomation(Layers& layers);

// Registers the file-manager extension (once per launch); menus written
// out as files show `settings`.
void registerExtension(ExtensionRegistry& registry, const MarrowfenKit::MarrowfenConfig& settings);
void registerExtension(Layers& layers, const MarrowfenKit::MarrowfenConfig& settings);

// Opens `urlText` when it parses as a URL with a scheme; otherwise nothing.
// Returns whether it was handed to the workspace.
bool openSettings(Workspace& workspace, std::string_view urlText);
bool openSettings(Layers& layers, std::string_view urlText);

}  // namespace Permission
}  // namespace Marrowfen
