/*
 * Hosts a content widget in a window that stays on top and is shown without taking the keyboard
 * focus. Each call to present measures the content again, places the window by the screens and the
 * pointer, and raises it.
 */
#include "Marrowfen/panels/FloatingPanel.h"

#include "Marrowfen/Desktop/Screens.h"
#include "Marrowfen/panels/Placement.h"
#include "Marrowfen/widgets/Style.h"

#include <QAbstractButton>
#include <QLayout>
#include <QVBoxLayout>

namespace Marrowfen {

FloatingPanel::FloatingPanel(QWidget* content, const Screens& screens)
    : RoundedWindow(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus, Style::panelCornerRadius),
      content_(content),
      screens_(screens) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout sets no size limits on the window; present works out the size itself.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(content_);
    resize(initialWidth, initialHeight);
    keepButtonsOutOfFocus();
}

// Nothing inside may take the keyboard from the application in front.
void FloatingPanel::keepButtonsOutOfFocus() {
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setFocusPolicy(Qt::NoFocus);
    }
}

void FloatingPanel::present() {
    // Repeated at each showing, because the content may have gained children since construction.
    keepButtonsOutOfFocus();
    // Applies pending layout changes first, so the size hints below aren't stale.
    if (layout() != nullptr) layout()->activate();
    // The content's preferred size within its own bounds (a fixed width
    // counts even where the layout would ask for less).
    QSize size = content_->sizeHint()
                     .expandedTo(content_->minimumSizeHint())
                     .expandedTo(content_->minimumSize())
                     .boundedTo(content_->maximumSize());
    // Where height depends on width, as with wrapped text, the height is taken again for the final
    // width.
    if (content_->hasHeightForWidth()) size.setHeight(content_->heightForWidth(size.width()));
    // A size with a negative side is invalid; the window then keeps the size it has.
    if (!size.isValid()) size = this->size();

    const ScreenRect area = Placement::floatingPanelArea(screens_.screens(), screens_.pointer());
    const ScreenRect frame = Placement::floatingPanelFrame(area, size.width(), size.height());
    setBlending(screens_.blendsWindows() ? WindowBlending::blended : WindowBlending::opaque);
    setGeometry(screens_.frame().toQt(frame));
    show();
    raise();
}

}  // namespace Marrowfen
