#pragma once
// One event seen by the key tap, as plain numbers: the event type, the key's
// virtual code (the key position on the ANSI layout), whether it is an
// auto-repeat, the event source's user-data field and the modifier flags
// (KeyFlags). A key source translates whatever its system delivers into
// these numbers; the keystrokes the application posts use the same codes
// and flags.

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

// Virtual key codes of the keys the tap acts on and the application posts.
namespace KeyCode {
inline constexpr std::int64_t x = 7;
inline constexpr std::int64_t c = 8;
inline constexpr std::int64_t v = 9;
inline constexpr std::int64_t returnKey = 36;
inline constexpr std::int64_t l = 37;
inline constexpr std::int64_t escape = 53;
inline constexpr std::int64_t f2 = 120;
}  // namespace KeyCode

// Modifier flags of key events.
namespace KeyFlags {
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t shift = 0x20000;
}  // namespace KeyFlags

struct KeyEvent {
    std::uint32_t type = KeyEventType::keyDown;
    std::int64_t keyCode = 0;
    bool autoRepeat = false;
    std::int64_t sourceUserData = 0;  // syntheticEventMarker on the application's own keystrokes
    std::uint64_t flags = 0;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

}  // namespace Marrowfen
