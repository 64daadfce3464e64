#pragma once
// A terminal launcher for tests: records the launches.

#include "Marrowfen/Desktop/TerminalLauncher.h"

#include <functional>
#include <map>
#include <utility>

namespace Marrowfen {

// Installed terminals and the outcome of opening are set by the test; every
// open is logged, and the test ends a started terminal with endLast().
class FakeTerminalLauncher final : public TerminalLauncher {
public:
    std::optional<std::string> location(MarrowfenKit::TerminalApp app) override {
        auto found = installed.find(app);
        if (found == installed.end()) return std::nullopt;
        return found->second;
    }
    void open(const std::string& location, const Platform::FileURL& folder, QObject*,
              std::function<void(int exitStatus)> ended) override {
        opened.emplace_back(location, folder);
        if (failure) throw TerminalError(*failure);
        endings.push_back(std::move(ended));
    }

    // The terminal started last ends with `exitStatus` (-1: a signal), told
    // at once as the UI thread would be told.
    void endLast(int exitStatus) {
        auto ended = std::move(endings.back());
        endings.pop_back();
        if (ended) ended(exitStatus);
    }

    std::map<MarrowfenKit::TerminalApp, std::string> installed;
    // When set, every open throws TerminalError(failure).
    std::optional<std::string> failure;
    std::vector<std::pair<std::string, Platform::FileURL>> opened;
    // What each started terminal that has not ended yet tells when it ends.
    std::vector<std::function<void(int exitStatus)>> endings;
};

}  // namespace Marrowfen
