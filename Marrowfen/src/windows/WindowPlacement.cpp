/*
 * Places a window on the main screen so that its frame, not only its content, fits the visible
 * area. Placement works on ScreenRects, and screens.frame().toQt turns them into the Qt rectangles
 * that setGeometry takes. The margins found first serve both the placement and the later
 * correction for the minimum size.
 */
#include "Marrowfen/windows/WindowPlacement.h"

#include "Marrowfen/Desktop/Screens.h"
#include "Marrowfen/panels/Placement.h"

#include <QWidget>

#include <algorithm>

namespace Marrowfen {

void placeInsideScreen(QWidget& window, QSize contentSize, const Screens& screens) {
    const std::optional<Screen> screen = screens.main();
    if (!screen || screen->visibleFrame.isEmpty()) return;
    Placement::FrameMargins margins{assumedBorderWidth, assumedTitleBarHeight, assumedBorderWidth, assumedBorderWidth};
    const QRect frame = window.frameGeometry();
    const QRect content = window.geometry();
    // Qt knows the real margins only once the native window exists and is decorated. Until then
    // frame and content are equal, and the assumed sizes stand.
    if (window.testAttribute(Qt::WA_WState_Created) && frame != content && frame.contains(content)) {
        margins = {double(content.left() - frame.left()), double(content.top() - frame.top()),
                   double(frame.right() - content.right()), double(frame.bottom() - content.bottom())};
    }
    const ScreenRect placed =
        Placement::windowContentFrame(screen->visibleFrame, contentSize.width(), contentSize.height(), margins);
    QRect target = screens.frame().toQt(placed);
    // A window never gets smaller than its layout allows. One that is then
    // larger than the screen's room moves back onto the screen as far as it
    // can, its title bar first.
    const QSize least = window.minimumSize().expandedTo(window.minimumSizeHint());
    if (target.width() < least.width() || target.height() < least.height()) {
        target.setSize(target.size().expandedTo(least));
        const QRect area = screens.frame().toQt(screen->visibleFrame);
        const int left = area.left() + int(margins.left), top = area.top() + int(margins.top);
        // QRect::right() is left + width - 1, hence the + 1: area columns 0 to 999, a right margin
        // of 8 and a width of 600 allow a left of at most 392. The outer max makes the left edge
        // win when the window is too wide.
        target.moveLeft(
            std::max(left, std::min(target.left(), area.right() - int(margins.right) - target.width() + 1)));
        target.moveTop(
            std::max(top, std::min(target.top(), area.bottom() - int(margins.bottom) - target.height() + 1)));
    }
    window.setGeometry(target);
}

}  // namespace Marrowfen
