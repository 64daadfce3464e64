#pragma once
// A key source for tests: delivers the keys a test types.

#include "Marrowfen/Desktop/KeySource.h"

#include <string>
#include <vector>

namespace Marrowfen {

// Scripted: installs when `tapAvailable`, logs each call ("install",
// "reenable", "remove"), and delivers events to the installed handler.
class FakeKeySource final : public KeySource {
public:
    bool install(Handler handler) override {
        calls.emplace_back("install");
        if (!tapAvailable) return false;
        handler_ = std::move(handler);
        return true;
    }
    void reenable() override { calls.emplace_back("reenable"); }
    void remove() override {
        calls.emplace_back("remove");
        handler_ = nullptr;
    }

    bool isInstalled() const { return static_cast<bool>(handler_); }
    // The installed handler's answer; false (passed) when none is installed.
    bool deliver(const KeyEvent& event) { return handler_ ? handler_(event) : false; }

    bool tapAvailable = true;
    std::vector<std::string> calls;

private:
    Handler handler_;
};

}  // namespace Marrowfen
