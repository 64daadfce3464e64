#pragma once
// The software-update framework behind the updater: what the application
// needs of it is to start it (its own scheduled checks begin), to read its
// feed address, and to ask for the check the user started.

#include <optional>
#include <string>

namespace Marrowfen {

class UpdateFramework {
public:
    virtual ~UpdateFramework() = default;
    // Starts the framework's own scheduled checks. Called once.
    virtual void start() = 0;
    // The feed the framework reads; nothing when it has none.
    virtual std::optional<std::string> feedURL() const = 0;
    // The check the user asked for, with the framework's own answers.
    virtual void checkForUpdates() = 0;
};

}  // namespace Marrowfen
