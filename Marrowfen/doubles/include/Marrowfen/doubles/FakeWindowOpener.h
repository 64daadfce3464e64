#pragma once
// A window opener for tests: records the windows asked for.

#include "Marrowfen/Desktop/WindowOpener.h"

#include <vector>

namespace Marrowfen {

// Records the windows opened. Starts as if an opener were stored; set
// `stored` to false to play the empty opener.
class FakeWindowOpener final : public WindowOpener {
public:
    void store(Action action) override {
        action_ = std::move(action);
        stored = true;
        ++stores;
    }
    bool hasOpener() const override { return stored; }
    Action action() const override { return action_; }
    void open(const std::string& windowId) override {
        if (!stored) return;
        opened.push_back(windowId);
        if (action_) action_(windowId);
    }

    std::vector<std::string> opened;
    bool stored = true;
    int stores = 0;

private:
    Action action_;
};

}  // namespace Marrowfen
