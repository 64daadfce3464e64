/*
 * Converts between Qt's desktop coordinates, where y grows downwards, and a frame whose origin is
 * the primary screen's bottom-left corner and whose y grows upwards. QtScreens lists screens and
 * the pointer in that second frame, so Screens::main() can compare them directly. The frame is
 * built anew from the primary screen on each use.
 */
#include "Marrowfen/Desktop/Screens.h"

#include "Platform/X11Desktop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Marrowfen {

ScreenRect DesktopFrame::fromQt(const QRect& rect) const {
    // The sum is the edge just below the last row; QRect::bottom() would be one less. With a 1080
    // high primary at y 0, a rect at y 100 of height 200 gets y 1080 - 300 = 780.
    const double top = primary_.y() + primary_.height();
    return {static_cast<double>(rect.x() - primary_.x()), top - (rect.y() + rect.height()),
            static_cast<double>(rect.width()), static_cast<double>(rect.height())};
}

ScreenPoint DesktopFrame::fromQt(const QPoint& point) const {
    return {static_cast<double>(point.x() - primary_.x()),
            static_cast<double>(primary_.y() + primary_.height() - point.y())};
}

QRect DesktopFrame::toQt(const ScreenRect& rect) const {
    // The top edge is maxY() here: y 780 with height 200 gives 980, which maps back to Qt's 1080 -
    // 980 = 100.
    const QPoint topLeft = topLeftToQt({rect.x, rect.maxY()});
    return {topLeft, QSize(static_cast<int>(std::lround(rect.width)), static_cast<int>(std::lround(rect.height)))};
}

QPoint DesktopFrame::topLeftToQt(ScreenPoint topLeft) const {
    return {primary_.x() + static_cast<int>(std::lround(topLeft.x)),
            primary_.y() + primary_.height() - static_cast<int>(std::lround(topLeft.y))};
}

std::optional<Screen> Screens::main() const {
    const std::vector<Screen> all = screens();
    if (all.empty()) return std::nullopt;
    if (const auto at = pointer()) {
        for (const Screen& screen : all) {
            if (screen.frame.contains(*at)) return screen;
        }
    }
    // Reached when the pointer is unknown or on none of the screens. screens() of QtScreens puts
    // the primary first, so that is the one given.
    return all.front();
}

std::vector<Screen> QtScreens::screens() const {
    std::vector<Screen> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return result;
    const DesktopFrame desktop = frame();
    auto add = [&](QScreen* screen) {
        result.push_back({desktop.fromQt(screen->geometry()), desktop.fromQt(screen->availableGeometry())});
    };
    add(primary);
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) add(screen);
    }
    return result;
}

std::optional<ScreenPoint> QtScreens::pointer() const {
    if (QGuiApplication::primaryScreen() == nullptr) return std::nullopt;
    return frame().fromQt(QCursor::pos());
}

DesktopFrame QtScreens::frame() const {
    QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen the empty rect at 0,0 makes the conversion a mere change of y's
    // sign.
    return DesktopFrame(primary != nullptr ? primary->geometry() : QRect());
}

bool QtScreens::blendsWindows() const {
    // The X server this process shows its windows on is $DISPLAY's.
    if (QGuiApplication::platformName() == u"xcb") return Platform::X11::compositingManagerRunning();
    return true;
}

}  // namespace Marrowfen
