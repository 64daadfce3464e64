// The application's panels: the go-to panel, the cut display and the size
// panel over the real desktop layers, made on first use (on the UI thread,
// after the QApplication exists) and kept for the life of the process.

#include "Marrowfen/panels/CutHUD.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/Screens.h"
#include "Marrowfen/panels/GoToPanel.h"
#include "Marrowfen/actions/KeyTap.h"
#include "Marrowfen/panels/PanelServices.h"
#include "Marrowfen/panels/SizePanel.h"
#include "Platform/UserFolders.h"

#include <QCoreApplication>

namespace Marrowfen {

PanelServices& PanelServices::real() {
    static PanelServices* services = [] {
        static QtScreens screens;
        Layers& layers = Layers::real();
        // The go-to panel's listings run on two threads of their own: a hung
        // mount holds up neither the file work nor quitting (the pool is
        // never destroyed, so nothing waits for it).
        auto* reading = new ThreadExecutor(2);
        auto* goTo = new GoToPanel(layers, screens, Platform::UserFolders::home().path(), *reading);
        auto* cutHUD = new CutHUD(screens);
        // Cancelling from the display empties the key tap's machine and lets
        // the tap mirror that back, which hides the display.
        cutHUD->setCancelHandler([] {
            KeyTap& tap = KeyTap::shared();
            tap.machine = MarrowfenKit::CutPasteMachine();
            tap.sync();
        });
        auto* sizePanel = new SizePanel(layers.pasteboard, screens);
        // At quit the measurements stop; the wait for them is bounded.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, sizePanel, [sizePanel] { sizePanel->stopAll(); });
        }
        return new PanelServices{*goTo, *cutHUD, *sizePanel};
    }();
    return *services;
}

}  // namespace Marrowfen
