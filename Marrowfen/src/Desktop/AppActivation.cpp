#include "Marrowfen/Desktop/AppActivation.h"

#include "Marrowfen/Desktop/WindowOpener.h"

#include <QApplication>
#include <QWidget>

namespace Marrowfen {

void SystemAppActivation::activate() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::ToolTip) continue;
        window->raise();
        window->activateWindow();
    }
}

void openAppWindow(const std::string& windowId, AppActivation& activation, WindowOpener& opener) {
    activation.setPolicy(ActivationPolicy::regular);
    opener.open(windowId);
    activation.activate();
}

}  // namespace Marrowfen
