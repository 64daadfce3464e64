#pragma once
// Synthetic keystrokes sent to one process.
//
// The system form types them with X11's XTest into the window that has the
// focus, and only while that window belongs to the process: X11 cannot
// address a key to a process, and a key typed this way carries no marker.
// Where there is no X11 desktop with XTest (a Wayland session) nothing is
// posted. Never throws: a key that was not posted is the answer false.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace Platform::X11 {
class Desktop;
}

namespace Marrowfen {

struct SyntheticKeyEvent {
    enum class Phase { down, up };

    std::uint16_t keyCode = 0;
    Phase phase = Phase::down;
    std::uint64_t flags = 0;     // exactly these modifier flags
    std::uint32_t userData = 0;  // the event source's user-data field

    friend bool operator==(const SyntheticKeyEvent&, const SyntheticKeyEvent&) = default;
};

class KeyPoster {
public:
    virtual ~KeyPoster() = default;
    // Creates the event and posts it to `pid`; false when the event could
    // not be created (nothing was posted).
    virtual bool post(const SyntheticKeyEvent& event, pid_t pid) = 0;
    // Whether keys can be posted on this desktop at all.
    virtual bool isAvailable() const = 0;
};

class RunningApps;
// The X11 key symbol of a virtual key code (KeyEvent.h); nothing for a key
// the application never posts.
std::optional<std::uint32_t> keysymOf(std::uint16_t keyCode);
// The modifier keys held for these flags: Command and Control are this
// desktop's Ctrl, Option its Alt, Shift its Shift; each key once.
std::vector<std::uint32_t> modifierKeysymsOf(std::uint64_t flags);

class SystemKeyPoster final : public KeyPoster {
public:
    // Types into `desktop` (none: posts nothing), asking `apps` which
    // process has the focus.
    SystemKeyPoster(Platform::X11::Desktop* desktop, RunningApps& apps);
    bool post(const SyntheticKeyEvent& event, pid_t pid) override;
    bool isAvailable() const override { return desktop_ != nullptr; }

private:
    Platform::X11::Desktop* desktop_;
    RunningApps& apps_;
};

}  // namespace Marrowfen
