#pragma once
// The session-wide key-down tap the key tap is fed from: installs one
// handler that sees every key-down of the session before any application
// and may swallow it, turns the tap on again after the system turned it off,
// and removes it.
//
// Linux has no such tap: no desktop lets an ordinary program see and
// swallow every key of the session (Wayland forbids it; X11 can grab keys
// but cannot tell the keystrokes the application posted from the user's).
// The system form therefore never installs anything.

#include "Marrowfen/Desktop/KeyEvent.h"

#include <functional>
#include <string>
#include <vector>

namespace Marrowfen {

class KeySource {
public:
    // Called on the UI thread for every event of the tap; true swallows it.
    using Handler = std::function<bool(const KeyEvent&)>;

    virtual ~KeySource() = default;

    // Installs the tap with `handler`; false when the system gives no tap
    // (nothing is installed then).
    virtual bool install(Handler handler) = 0;
    // Turns the installed tap on again.
    virtual void reenable() = 0;
    // Removes the tap; the handler is not called any more.
    virtual void remove() = 0;
};

// No session-wide tap on this system: install() is always false.
class SystemKeySource final : public KeySource {
public:
    bool install(Handler) override { return false; }
    void reenable() override {}
    void remove() override {}
};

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
