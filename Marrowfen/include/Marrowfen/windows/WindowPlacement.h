#pragma once
// Opening a regular window (the main window, the rename window, the list of
// the maker's other applications) where all of it can be seen: at its
// wanted content size, shrunk where the screen is smaller, centred on the
// visible area of the screen it opens on (the one under the pointer, else
// the primary), with room for the window manager's title bar and borders.
// UI thread only.

#include <QSize>

class QWidget;

namespace Marrowfen {

class Screens;

// Room kept for the window manager's frame while a window has never been
// shown (its frame is known only once the window manager has framed it).
inline constexpr int assumedTitleBarHeight = 32;
inline constexpr int assumedBorderWidth = 4;

// Sizes and moves `window` (a top-level widget) so that its content is
// `contentSize` or smaller and the whole window lies inside the visible
// area of the screen it opens on. Without a screen nothing changes.
void placeInsideScreen(QWidget& window, QSize contentSize, const Screens& screens);

}  // namespace Marrowfen
