/*
 * Tells the session's kind from WAYLAND_DISPLAY alone: unset or empty means x11, any other value
 * wayland.
 */
#include "Marrowfen/Desktop/SessionKind.h"

#include <QtGlobal>

namespace Marrowfen {

SessionKind sessionKindOf(const std::string& waylandDisplay) {
    return waylandDisplay.empty() ? SessionKind::x11 : SessionKind::wayland;
}

SessionKind currentSessionKind() {
    return sessionKindOf(qEnvironmentVariable("WAYLAND_DISPLAY").toStdString());
}

}  // namespace Marrowfen
