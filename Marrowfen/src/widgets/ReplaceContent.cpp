/*
 * Swaps the widget shown in a box layout; the old one is deleted later, from the event loop, so
 * its own signal may trigger the swap.
 */
#include "Marrowfen/widgets/ReplaceContent.h"

#include <QBoxLayout>
#include <QWidget>

namespace Marrowfen {

void replaceContent(QBoxLayout& layout, QWidget*& shown, QWidget* replacement) {
    if (shown != nullptr) {
        layout.removeWidget(shown);
        shown->hide();
        shown->setParent(nullptr);
        shown->deleteLater();
    }
    shown = replacement;
    layout.addWidget(shown);
}

}  // namespace Marrowfen
