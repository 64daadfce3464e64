/*
 * Works out where the panels and windows go, as plain arithmetic on rectangles without touching a
 * window. The y axis points up: maxY is the top edge and minY the bottom.
 */
#include "Marrowfen/panels/Placement.h"

#include <algorithm>

namespace Marrowfen::Placement {

ScreenPoint goToPanelTopLeft(const ScreenRect& screen, const std::optional<ScreenRect>& fileManagerWindow) {
    // Without a window, an 800 by 400 one is assumed: on a 1920 by 1080 screen at the origin it
    // spans x 560 to 1360 and y 440 to 840.
    const ScreenRect anchor =
        fileManagerWindow.value_or(ScreenRect{screen.midX() - 400, screen.midY() - 100, 800, 400});
    double x = anchor.midX() - goToPanelWidth / 2;
    if (x <= screen.minX() + goToScreenMargin) x = screen.minX() + goToScreenMargin;
    // Applied after the left limit, so on a screen too narrow for both margins the right one is
    // kept.
    x = std::min(x, screen.maxX() - goToPanelWidth - goToScreenMargin);
    const double y = std::min(anchor.maxY() - goToBelowWindowTop, screen.maxY() - goToBelowScreenTop);
    return {x, y};
}

ScreenRect floatingPanelArea(const std::vector<Screen>& screens, const std::optional<ScreenPoint>& pointer) {
    if (pointer) {
        for (const Screen& screen : screens) {
            // The whole frame is searched, so a pointer over a reserved strip still finds its
            // screen, but only the visible part is returned.
            if (screen.frame.contains(*pointer)) return screen.visibleFrame;
        }
    }
    if (!screens.empty()) return screens.front().visibleFrame;
    return {};
}

ScreenRect floatingPanelFrame(const ScreenRect& area, double width, double height) {
    return {area.midX() - width / 2, area.minY() + floatingPanelBottomInset, width, height};
}

ScreenRect windowContentFrame(const ScreenRect& area, double width, double height, const FrameMargins& margins) {
    // The outer frame is fitted and centred, then the margins come off again. In a 1000 by 800
    // area at the origin, 400 by 300 with a top margin of 30 gives a 400 by 330 frame at (300,
    // 235).
    const double frameWidth = std::min(width + margins.left + margins.right, area.width);
    const double frameHeight = std::min(height + margins.top + margins.bottom, area.height);
    const double frameX = area.midX() - frameWidth / 2;
    const double frameY = area.midY() - frameHeight / 2;
    return {frameX + margins.left, frameY + margins.bottom, std::max(0.0, frameWidth - margins.left - margins.right),
            std::max(0.0, frameHeight - margins.top - margins.bottom)};
}

}  // namespace Marrowfen::Placement
