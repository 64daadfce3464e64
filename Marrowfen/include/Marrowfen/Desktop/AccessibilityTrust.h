#pragma once
// Whether the application may watch the session's keys and ask other
// applications for their focused element. Linux has no such permission
// (there is no session-wide key tap): never trusted, and not available.

namespace Marrowfen {

class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;
    virtual bool isTrusted() const = 0;
    // Whether this system has the permission at all.
    virtual bool isAvailable() const = 0;
    // Asks the system to show its own prompt for the permission while it is
    // not granted. Nothing here: Linux has no such prompt.
    virtual void prompt() {}

    // The system's settings pages: where the permission is granted, and
    // where a key watcher is allowed to see the keyboard.
    enum class SettingsPage { accessibility, inputMonitoring };
    // Brings up that page. Nothing here: Linux has neither.
    virtual void showSettings(SettingsPage) {}
};

class SystemAccessibilityTrust final : public AccessibilityTrust {
public:
    bool isTrusted() const override { return false; }
    bool isAvailable() const override { return false; }
};

}  // namespace Marrowfen
