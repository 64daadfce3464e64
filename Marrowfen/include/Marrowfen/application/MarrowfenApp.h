#pragma once
// The application object: the tray item with its label and menu, the
// windows "main" and "rename" with the application's menus, and the
// delegate. launch() runs the start-up in its fixed order:
//
//  1. (before this object) the command listener is handed to the receiver;
//  2. the scenes exist: the window opener is stored, no window opens;
//  3. the delegate's launch: AppModel::start(), the updater, the
//     window-close watch, the launching command, the receiver's handler;
//  4. on the next turn of the event loop, the label's start-up task: the
//     opener stored again, and the main window opened on Setup while
//     something is left to set up.
//
// quit() is the one way out: the key tap stopped, the settings written,
// then the event loop ends (the listener's socket goes with it).

#include "Marrowfen/menus/AppCommands.h"
#include "Marrowfen/application/AppDelegate.h"
#include "Marrowfen/menus/MenuBarLabel.h"
#include "Marrowfen/base/Observable.h"
#include "Marrowfen/windows/AboutPanel.h"
#include "Marrowfen/windows/SceneContent.h"
#include "Marrowfen/windows/SceneWindow.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Marrowfen {

class AppModel;
struct Layers;

// How the scenes' contents are made (SceneContent.h gives the
// application's).
struct SceneFactories {
    std::function<QWidget*(AppModel&)> mainView;
    std::function<QWidget*(AppModel&)> renameView;
    std::function<void(QMenu&, AppModel&, const struct TrayMenuActions&)> trayMenu;
    std::function<void(AppModel&)> kindredWindow;
    // The tray menu's file-manager selection items, which the Go menu takes
    // where there is no tray.
    std::function<QList<Plinthwork::MenuItem>(AppModel&)> finderSelectionItems;

    // The application's contents, doing what `scene` says beyond the model
    // and opening `dialogs`.
    static SceneFactories standard(SceneActions scene, SceneDialogs dialogs);
};

class MarrowfenApp final : public QObject {
    Q_OBJECT

public:
    // `hooks` as for the delegate; `exitLoop` ends the event loop after the
    // quit (QCoreApplication::quit in the application).
    MarrowfenApp(AppModel& model, Layers& layers, CommandReceiver& commands, AppHooks hooks, SceneFactories factories,
                 std::function<void()> checkForUpdates, std::function<void()> exitLoop);
    ~MarrowfenApp() override;

    void launch(std::optional<std::string> launchCommand = std::nullopt);
    // The Quit path.
    void quit();

    AppDelegate& delegate() { return delegate_; }
    const AppCommands& commands() const { return commands_; }
    // The window with this id, made on first opening; null before.
    SceneWindow* window(const std::string& id) const;
    // Opens a window by id (the stored opener's action).
    void openWindow(const std::string& id);

    // The tray item, its menu and label.
    QSystemTrayIcon& tray() { return tray_; }
    QMenu& trayMenu() { return trayMenu_; }
    TrayLabel currentLabel() const;

    // The label's start-up task (launch() posts it to the next turn).
    void labelStartUpTask();

private:
    void refreshLabel();
    void refreshMenus();

    AppModel& model_;
    Layers& layers_;
    SceneFactories factories_;
    std::function<void()> exitLoop_;
    AppDelegate delegate_;
    AppCommands commands_;
    std::map<std::string, QPointer<SceneWindow>> windows_;
    std::unique_ptr<AboutPanel> about_;  // made when first shown
    QMenu trayMenu_;
    QSystemTrayIcon tray_;
    std::vector<Subscription> watches_;
    bool quitting_ = false;
};

}  // namespace Marrowfen
