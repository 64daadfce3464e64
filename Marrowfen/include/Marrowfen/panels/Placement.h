#pragma once
// Where the panels go, as pure functions in desktop coordinates (origin at
// the bottom left of the primary screen, y upwards; see Desktop/Screens.h).

#include "Marrowfen/Desktop/Screens.h"

#include <optional>
#include <vector>

namespace Marrowfen::Placement {

// The go-to panel's width and its distances from the edges.
inline constexpr double goToPanelWidth = 620;
inline constexpr double goToScreenMargin = 8;
inline constexpr double goToBelowWindowTop = 70;
inline constexpr double goToBelowScreenTop = 20;

// The go-to panel's top-left corner. `screen` is the visible frame of the
// main screen (empty without one); `fileManagerWindow` the frame of the
// file manager's front window, when it has one.
//
// The panel is centred on that window (without one, on an 800 × 400 area
// whose top lies 300 above the screen's middle), kept 8 from the screen's
// left edge and then 8 from its right edge (the right edge wins on a screen
// too narrow for both), and its top is 70 below the window's top but never
// higher than 20 below the screen's top. There is no lower bound. The main
// screen bounds the panel even when the window is on another screen.
ScreenPoint goToPanelTopLeft(const ScreenRect& screen, const std::optional<ScreenRect>& fileManagerWindow);

// The distance of a floating panel's bottom edge above the bottom of the
// visible area.
inline constexpr double floatingPanelBottomInset = 36;

// The visible frame a floating panel goes on: that of the first screen
// whose frame holds the pointer, else that of the main screen (the
// primary), else an empty rectangle at the origin.
ScreenRect floatingPanelArea(const std::vector<Screen>& screens, const std::optional<ScreenPoint>& pointer);

// A floating panel's frame of the given size on `area`: centred
// horizontally, its bottom edge 36 above the bottom of the area.
ScreenRect floatingPanelFrame(const ScreenRect& area, double width, double height);

// What the window manager draws around a regular window's content: title
// bar and borders.
struct FrameMargins {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// Where a regular window's content of the given size goes on `area` (the
// visible frame of the screen it opens on): the window with its frame is
// centred on the area, and where it is larger than the area it shrinks to
// the area, so that all of it, title bar included, is on the screen.
ScreenRect windowContentFrame(const ScreenRect& area, double width, double height, const FrameMargins& margins);

}  // namespace Marrowfen::Placement
