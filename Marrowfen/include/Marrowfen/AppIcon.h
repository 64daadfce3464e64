#pragma once
// The application's icon: the picture of its desktop entry, which an
// installation also puts into the desktop's icon theme (hicolor) under the
// name below. The picture is built into the program, so its windows and its
// tray item show it wherever the program runs from.

#include <QIcon>

namespace Marrowfen {

// The desktop entry's id ("marrowfen.desktop") and the icon's name in the
// icon theme.
inline constexpr const char* desktopEntryId = "marrowfen";

// The icon, at 48 and 256 pixels.
QIcon applicationIcon();

}  // namespace Marrowfen
