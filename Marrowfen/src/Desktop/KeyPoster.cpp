/*
 * Turns synthetic key events into X11 key presses and releases. The key code becomes one keysym
 * and the flags become a list of modifier keysyms, and both go to the desktop's typeKey together
 * with the phase. A press is sent only while the target process is in front; a release skips that
 * check.
 */
#include "Marrowfen/Desktop/KeyPoster.h"

#include "Marrowfen/Desktop/RunningApps.h"
#include "Marrowfen/Desktop/KeyEvent.h"
#include "Platform/X11Desktop.h"

#include <algorithm>

namespace Marrowfen {

namespace {

// X11 key symbols (X11/keysymdef.h).
namespace Keysym {
constexpr std::uint32_t c = 0x63, l = 0x6c, v = 0x76, x = 0x78;
constexpr std::uint32_t returnKey = 0xff0d, escape = 0xff1b, f2 = 0xffbf;
constexpr std::uint32_t shiftL = 0xffe1, controlL = 0xffe3, altL = 0xffe9;
}  // namespace Keysym

}  // namespace

std::optional<std::uint32_t> keysymOf(std::uint16_t keyCode) {
    switch (keyCode) {
    case KeyCode::x:
        return Keysym::x;
    case KeyCode::c:
        return Keysym::c;
    case KeyCode::v:
        return Keysym::v;
    case KeyCode::l:
        return Keysym::l;
    case KeyCode::returnKey:
        return Keysym::returnKey;
    case KeyCode::escape:
        return Keysym::escape;
    case KeyCode::f2:
        return Keysym::f2;
    // Any key not listed above has no keysym here, and post then returns false without typing
    // anything.
    default:
        return std::nullopt;
    }
}

// Command and control both map to the left Control key, so hold skips a key already in the list.
// Command, control and shift together give {0xffe3, 0xffe1}, with Control held once.
std::vector<std::uint32_t> modifierKeysymsOf(std::uint64_t flags) {
    std::vector<std::uint32_t> keys;
    auto hold = [&keys](std::uint32_t key) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    };
    if (flags & KeyFlags::command) hold(Keysym::controlL);
    if (flags & KeyFlags::control) hold(Keysym::controlL);
    if (flags & KeyFlags::option) hold(Keysym::altL);
    if (flags & KeyFlags::shift) hold(Keysym::shiftL);
    return keys;
}

// The desktop may be null; post then returns false.
SystemKeyPoster::SystemKeyPoster(Platform::X11::Desktop* desktop, RunningApps& apps) : desktop_(desktop), apps_(apps) {}

bool SystemKeyPoster::post(const SyntheticKeyEvent& event, pid_t pid) {
    if (!desktop_) return false;
    const auto keysym = keysymOf(event.keyCode);
    if (!keysym) return false;
    if (event.phase == SyntheticKeyEvent::Phase::up) {
        // Always released, so no key stays held whatever has the focus now.
        return desktop_->typeKey(*keysym, modifierKeysymsOf(event.flags), Platform::X11::KeyPhase::up);
    }
    // The key goes to the focused window: only while it is the process's.
    const auto front = apps_.frontmost();
    // An unknown front application counts as a mismatch, so the press is dropped.
    if (!front || front->pid != pid) return false;
    return desktop_->typeKey(*keysym, modifierKeysymsOf(event.flags), Platform::X11::KeyPhase::down);
}

}  // namespace Marrowfen
