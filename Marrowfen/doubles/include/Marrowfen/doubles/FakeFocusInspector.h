#pragma once
// A focus inspector for tests: the focused role a test sets; logs who was asked.

#include "Marrowfen/Desktop/FocusInspector.h"

#include <vector>

namespace Marrowfen {

class FakeFocusInspector final : public FocusInspector {
public:
    std::optional<std::string> focusedRole(pid_t pid, std::chrono::milliseconds timeout) override {
        asked.push_back(pid);
        lastTimeout = timeout;
        return role;
    }

    std::optional<std::string> role;
    std::vector<pid_t> asked;
    std::chrono::milliseconds lastTimeout{0};
};

}  // namespace Marrowfen
