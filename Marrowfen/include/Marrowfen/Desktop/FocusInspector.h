#pragma once
// The role of another application's focused element (is a name being
// edited?), asked with a messaging time-out. Linux cannot ask: no role.
// Never throws: an element that cannot be asked has no role.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace Marrowfen {

class FocusInspector {
public:
    virtual ~FocusInspector() = default;
    // The role text of the focused element of process `pid` ("AXTextField",
    // ...); nothing when there is no focused element, it has no role, or
    // the application did not answer within `timeout`.
    virtual std::optional<std::string> focusedRole(pid_t pid, std::chrono::milliseconds timeout) = 0;
};

class SystemFocusInspector final : public FocusInspector {
public:
    std::optional<std::string> focusedRole(pid_t, std::chrono::milliseconds) override { return std::nullopt; }
};

}  // namespace Marrowfen
