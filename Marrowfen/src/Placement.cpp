/*
 * Works out positions for the go-to panel and floating panels by plain arithmetic on rectangles,
 * in coordinates where y grows upwards.
 */
#include "Marrowfen/Placement.h"

#include <algorithm>

namespace Marrowfen::Placement {

ScreenPoint goToPanelTopLeft(const ScreenRect& screen, const std::optional<ScreenRect>& fileManagerWindow) {
    const ScreenRect anchor =
        fileManagerWindow.value_or(ScreenRect{screen.midX() - 400, screen.midY() - 100, 800, 400});
    double x = anchor.midX() - goToPanelWidth / 2;
    if (x <= screen.minX() + goToScreenMargin) x = screen.minX() + goToScreenMargin;
    // The right limit comes last, so it wins over the left margin on a screen too narrow for both.
    x = std::min(x, screen.maxX() - goToPanelWidth - goToScreenMargin);
    const double y = std::min(anchor.maxY() - goToBelowWindowTop, screen.maxY() - goToBelowScreenTop);
    return {x, y};
}

ScreenRect floatingPanelArea(const std::vector<Screen>& screens, const std::optional<ScreenPoint>& pointer) {
    if (pointer) {
        for (const Screen& screen : screens) {
            if (screen.frame.contains(*pointer)) return screen.visibleFrame;
        }
    }
    // A pointer outside the listed screens falls back to the first one.
    if (!screens.empty()) return screens.front().visibleFrame;
    return {};
}

ScreenRect floatingPanelFrame(const ScreenRect& area, double width, double height) {
    return {area.midX() - width / 2, area.minY() + floatingPanelBottomInset, width, height};
}

}  // namespace Marrowfen::Placement
