#pragma once
// The screens of the desktop and the mouse pointer, for placing panels.
//
// Geometry here is in desktop coordinates with the origin at the bottom
// left of the primary screen and y growing upwards, the frame in which the
// panels' placement rules are written (Placement.h). DesktopFrame turns such
// a rectangle or point into Qt's top-left coordinates; that happens once,
// where a window is finally placed.

#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

namespace Marrowfen {

struct ScreenPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct ScreenRect {
    double x = 0;  // left edge
    double y = 0;  // bottom edge
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double midX() const { return x + width / 2; }
    double maxX() const { return x + width; }
    double minY() const { return y; }
    double midY() const { return y + height / 2; }
    double maxY() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    // Points on the right and top edges lie outside, so a point on the
    // border of two side-by-side screens belongs to one of them only.
    bool contains(ScreenPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct Screen {
    ScreenRect frame;         // the whole screen
    ScreenRect visibleFrame;  // without panels and docks of the desktop
    friend bool operator==(const Screen&, const Screen&) = default;
};

// The flip between desktop coordinates and Qt's, fixed by the primary
// screen's geometry in Qt coordinates.
class DesktopFrame {
public:
    explicit DesktopFrame(QRect primaryGeometry = {}) : primary_(primaryGeometry) {}

    ScreenRect fromQt(const QRect& rect) const;
    ScreenPoint fromQt(const QPoint& point) const;
    QRect toQt(const ScreenRect& rect) const;
    // The Qt position of a window whose top-left corner is `topLeft`.
    QPoint topLeftToQt(ScreenPoint topLeft) const;

private:
    QRect primary_;
};

class Screens {
public:
    virtual ~Screens() = default;

    // Every screen, the primary first, then the others in the system's
    // order. Empty when there is no screen.
    virtual std::vector<Screen> screens() const = 0;
    // Where the mouse pointer is; none when it cannot be told.
    virtual std::optional<ScreenPoint> pointer() const = 0;
    // The conversion to Qt coordinates of this desktop.
    virtual DesktopFrame frame() const = 0;
    // Whether the screens blend translucent windows with what lies behind
    // them: a Wayland compositor always does; on X11 only a compositing
    // manager does, and without one a window's transparent pixels show
    // black. Asked afresh, as a compositing manager may start or stop.
    virtual bool blendsWindows() const = 0;

    // The screen the user works on: the one under the pointer, else the
    // primary; none without screens.
    std::optional<Screen> main() const;
};

// QGuiApplication's screens and QCursor's position; on X11 (Qt's "xcb"
// platform) the X server says whether a compositing manager runs.
class QtScreens final : public Screens {
public:
    std::vector<Screen> screens() const override;
    std::optional<ScreenPoint> pointer() const override;
    DesktopFrame frame() const override;
    bool blendsWindows() const override;
};

}  // namespace Marrowfen
