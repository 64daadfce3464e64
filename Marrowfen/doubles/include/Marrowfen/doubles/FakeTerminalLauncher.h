#pragma once
// A terminal launcher for tests: records the launches.

#include "Marrowfen/Desktop/TerminalLauncher.h"

#include <map>
#include <utility>

namespace Marrowfen {

// Installed terminals and the outcome of opening are set by the test; every
// open is logged.
class FakeTerminalLauncher final : public TerminalLauncher {
public:
    std::optional<std::string> location(MarrowfenKit::TerminalApp app) override {
        auto found = installed.find(app);
        if (found == installed.end()) return std::nullopt;
        return found->second;
    }
    void open(const std::string& location, const Platform::FileURL& folder) override {
        opened.emplace_back(location, folder);
        if (failure) throw TerminalError(*failure);
    }

    std::map<MarrowfenKit::TerminalApp, std::string> installed;
    // When set, every open throws TerminalError(failure).
    std::optional<std::string> failure;
    std::vector<std::pair<std::string, Platform::FileURL>> opened;
};

}  // namespace Marrowfen
