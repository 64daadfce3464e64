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

}  // namespace Marrowfen
