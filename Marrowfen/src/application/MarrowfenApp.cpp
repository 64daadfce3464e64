#include "Marrowfen/application/MarrowfenApp.h"

#include "Marrowfen/windows/AboutPanel.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/widgets/DesktopIcons.h"
#include "Marrowfen/windows/SceneContent.h"

#include <QCursor>
#include <QTimer>

namespace Marrowfen {

SceneFactories SceneFactories::standard(SceneActions scene, SceneDialogs dialogs) {
    return {
        [scene, &picker = dialogs.folderPicker](AppModel& model) { return makeMainView(model, picker, scene); },
        [&panel = dialogs.openPanel](AppModel& model) { return makeRenameView(model, panel); },
        [scene](QMenu& menu, AppModel& model, const TrayMenuActions& actions) {
            fillTrayMenu(menu, model, actions, scene);
        },
        [show = scene.showKindredWindow](AppModel&) {
            if (show) show();
        },
        [scene](AppModel& model) { return finderSelectionMenuItems(model, scene); },
    };
}

MarrowfenApp::MarrowfenApp(AppModel& model, Layers& layers, CommandReceiver& commands, AppHooks hooks,
                           SceneFactories factories, std::function<void()> checkForUpdates,
                           std::function<void()> exitLoop)
    : model_(model),
      layers_(layers),
      factories_(std::move(factories)),
      exitLoop_(std::move(exitLoop)),
      delegate_(model, layers, commands, std::move(hooks)),
      commands_(model, layers.activation, layers.windowOpener,
                AppCommands::Actions{
                    [this] { showAboutPanel(about_, [this] { layers_.activation.activate(); }); },
                    checkForUpdates,
                    [this] {
                        if (factories_.kindredWindow) factories_.kindredWindow(model_);
                    },
                    [this] { quit(); },
                }) {
    // The windows' standard icons come from the desktop's icon theme, never
    // from Qt's built-in bitmaps.
    useDesktopIcons();
    // The scenes exist from the start: the opener can open them at once, so
    // a command performed at launch can open its window.
    layers_.windowOpener.store([this](const std::string& id) { openWindow(id); });

    if (factories_.trayMenu) {
        factories_.trayMenu(
            trayMenu_, model_,
            TrayMenuActions{[this] { delegate_.showMainWindow(); }, checkForUpdates, [this] { quit(); }});
    }
    tray_.setContextMenu(&trayMenu_);
    // What the menu shows now has been seen.
    connect(&trayMenu_, &QMenu::aboutToShow, this, [this] { model_.noticeSeen(); });
    // Without a tray its menu is out of reach: the Go menu takes the items
    // that work on the file manager's selection (the others are in the
    // windows' menus already).
    if (!QSystemTrayIcon::isSystemTrayAvailable() && factories_.finderSelectionItems) {
        commands_.addToGoMenu(factories_.finderSelectionItems(model_));
    }
    // A plain click opens the menu too, as a menu-bar item's does.
    connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) trayMenu_.popup(QCursor::pos());
    });
    refreshLabel();
    watches_.push_back(model_.cut.observe([this](const auto&) { refreshLabel(); }));
    watches_.push_back(model_.trusted.observe([this](const auto&) { refreshLabel(); }));
    watches_.push_back(model_.accessibilityAvailable.observe([this](const auto&) { refreshLabel(); }));
    watches_.push_back(model_.undo.observe([this](const auto&) { refreshMenus(); }));
}

MarrowfenApp::~MarrowfenApp() {
    tray_.hide();
    for (auto& [id, window] : windows_) delete window.data();
}

void MarrowfenApp::launch(std::optional<std::string> launchCommand) {
    delegate_.applicationDidFinishLaunching(std::move(launchCommand));
    // Shown also where no tray exists yet: a tray that appears later (a
    // panel started after the application) takes the item then.
    tray_.show();
    QTimer::singleShot(0, this, [this] { labelStartUpTask(); });
}

void MarrowfenApp::labelStartUpTask() {
    layers_.windowOpener.store([this](const std::string& id) { openWindow(id); });
    // A permission this system does not have is nothing to set up.
    if (model_.needsAccessibility() || !model_.config.get().onboardingDone) {
        openAppWindow("main", layers_.activation, layers_.windowOpener);
    }
}

void MarrowfenApp::quit() {
    if (quitting_) return;
    quitting_ = true;
    delegate_.applicationWillTerminate();
    if (exitLoop_) exitLoop_();
}

SceneWindow* MarrowfenApp::window(const std::string& id) const {
    const auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : found->second.data();
}

void MarrowfenApp::openWindow(const std::string& id) {
    SceneWindow* window = this->window(id);
    if (window == nullptr) {
        if (id == "main" && factories_.mainView) {
            window = new SceneWindow(SceneLayout::main(), factories_.mainView(model_));
        } else if (id == "rename" && factories_.renameView) {
            window = new SceneWindow(SceneLayout::rename(), factories_.renameView(model_));
        } else {
            return;
        }
        window->setMenus(commands_.menuBar());
        windows_[id] = window;
    }
    window->present();
}

TrayLabel MarrowfenApp::currentLabel() const {
    return trayLabel(model_.cut.get(), !model_.needsAccessibility());
}

void MarrowfenApp::refreshLabel() {
    const TrayLabel label = currentLabel();
    tray_.setIcon(trayIcon(label));
    tray_.setToolTip(label.text);
}

void MarrowfenApp::refreshMenus() {
    const auto menus = commands_.menuBar();
    for (auto& [id, window] : windows_) {
        if (window) window->setMenus(menus);
    }
}

}  // namespace Marrowfen
