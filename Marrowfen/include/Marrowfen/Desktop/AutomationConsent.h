#pragma once
// Whether the application may control another application (the file manager)
// through its script host, asked without prompting the user.
//
// Linux has no script host for the file manager: the target can never be
// described, and the permission is not available.

#include <optional>
#include <string>

namespace Marrowfen {

class AutomationConsent {
public:
    // The status codes of the answer.
    static constexpr int allowedStatus = 0;
    static constexpr int deniedStatus = -1743;    // event not permitted
    static constexpr int notAskedStatus = -1744;  // would require the user's consent

    virtual ~AutomationConsent() = default;
    // The system's status for sending any event to the application with
    // this identifier; nothing when the target cannot be described.
    virtual std::optional<int> status(const std::string& bundleIdentifier) = 0;
    // Whether this system has the permission at all.
    virtual bool isAvailable() const = 0;
    // Brings up the system's settings page where the user changes the
    // consent. Nothing here: Linux has none.
    virtual void showSettings() {}
};

class SystemAutomationConsent final : public AutomationConsent {
public:
    std::optional<int> status(const std::string&) override { return std::nullopt; }
    bool isAvailable() const override { return false; }
};

}  // namespace Marrowfen
