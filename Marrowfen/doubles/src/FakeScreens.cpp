/*
 * Builds the desktop frame from the first listed screen, with its size rounded to whole numbers.
 */
#include "Marrowfen/doubles/FakeScreens.h"

namespace Marrowfen {

DesktopFrame FakeScreens::frame() const {
    if (list.empty()) return DesktopFrame();
    // Its origin is ignored: 1439.6 by 900 gives (0, 0, 1440, 900).
    const ScreenRect& p = list.front().frame;
    return DesktopFrame(QRect(0, 0, static_cast<int>(std::lround(p.width)), static_cast<int>(std::lround(p.height))));
}

}  // namespace Marrowfen
