#pragma once
// One event seen by the key tap, as plain numbers: the event type, the key's
// virtual code (the key position on the ANSI layout), whether it is an
// auto-repeat, the event source's user-data field and the modifier flags
// (KeyFlags in FinderBridge.h). A key source translates whatever its system
// delivers into these numbers.

#include <cstdint>

namespace Marrowfen {

// Event types the tap receives.
namespace KeyEventType {
inline constexpr std::uint32_t keyDown = 10;
// The system turned the tap off because a callback took too long.
inline constexpr std::uint32_t tapDisabledByTimeout = 0xFFFFFFFE;
// The system turned the tap off on the user's input.
inline constexpr std::uint32_t tapDisabledByUserInput = 0xFFFFFFFF;
}  // namespace KeyEventType

// Virtual key codes of the keys the tap acts on.
namespace KeyCode {
inline constexpr std::int64_t x = 7;
inline constexpr std::int64_t c = 8;
inline constexpr std::int64_t v = 9;
inline constexpr std::int64_t l = 37;
inline constexpr std::int64_t escape = 53;
}  // namespace KeyCode

struct KeyEvent {
    std::uint32_t type = KeyEventType::keyDown;
    std::int64_t keyCode = 0;
    bool autoRepeat = false;
    std::int64_t sourceUserData = 0;  // syntheticEventMarker on the application's own keystrokes
    std::uint64_t flags = 0;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

}  // namespace Marrowfen
