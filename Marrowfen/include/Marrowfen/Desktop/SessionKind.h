#pragma once
// The kind of desktop session the application runs in, decided here only.
//
// In a Wayland session no program sees another's windows or types into them,
// and a client sees the clipboard only while it has the focus; in an X11
// session the window manager describes every window (EWMH), keys can be
// typed with XTest and the clipboard is seen as it changes. The layers that
// differ between the two (the running applications and their windows, the
// file-manager bridge) are given the kind when the system layers are made.
//
// Nothing here throws.

#include <string>

namespace Marrowfen {

enum class SessionKind { x11, wayland };

// Wayland's when WAYLAND_DISPLAY is set to a non-empty value (`waylandDisplay`
// is that value; empty when unset), else X11's: the X server of a Wayland
// session sees only the few X11 clients.
SessionKind sessionKindOf(const std::string& waylandDisplay);
// The kind of this process's session, from its environment.
SessionKind currentSessionKind();

}  // namespace Marrowfen
