#pragma once
// The application object, the one composition root: it makes every
// long-lived object of the running application in the order they depend on
// each other, hands each what it uses, and destroys them in reverse. Made
// once, in main(), after the QApplication; nothing else builds these
// objects or reaches them through a global. Tests build their own objects
// over fakes, or an Application over a settings file in a temporary folder.
//
// Construction order, which is the order of the members below:
//  1. the desktop layers (`system_`: their system forms, the command
//     receiver and the executor whose threads run the file work among
//     them) and the screens;
//  2. the reading executor (`reading_`): every read of the disk a window
//     waits for, apart from the file work;
//  3. the panels the model, the key tap and the actions hand work to (the
//     go-to panel, the cut display, the size panel) and their bundle;
//  4. the model: settings store, undo history, notices, permission state,
//     file-work queue and the rename model;
//  5. the key tap, which follows the model's trust and publishes its cut
//     into the model and the cut display;
//  6. the system's menus, terminals and sharing, which the actions use;
//  7. the actions (the commands from the file manager), over the model,
//     the tap, the layers and the panels;
//  8. the update queue (its one network thread), the context of its
//     answers and the prompts (the updater itself starts when launching has
//     finished);
//  9. the shell's own pieces: the folder picker, the open panel and the
//     maker's-apps window; then the shell: tray item, windows, menus and
//     the delegate, whose command handler is the actions' perform.

#include "Marrowfen/Desktop/FolderPicker.h"
#include "Marrowfen/Desktop/MenuPresenter.h"
#include "Marrowfen/Desktop/OpenPanel.h"
#include "Marrowfen/Desktop/Screens.h"
#include "Marrowfen/Desktop/SharingServices.h"
#include "Marrowfen/Desktop/SystemLayers.h"
#include "Marrowfen/Desktop/TerminalLauncher.h"
#include "Marrowfen/actions/Actions.h"
#include "Marrowfen/actions/KeyTap.h"
#include "Marrowfen/application/MarrowfenApp.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/panels/CutHUD.h"
#include "Marrowfen/panels/GoToPanel.h"
#include "Marrowfen/model/PanelServices.h"
#include "Marrowfen/panels/SizePanel.h"
#include "Marrowfen/update/UpdatePrompts.h"
#include "Marrowfen/update/UpdateQueue.h"
#include "Marrowfen/update/Updater.h"
#include "Marrowfen/windows/KindredView.h"
#include "Platform/FileURL.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Marrowfen {

// The delegate's hooks as the application binds them: the model's start,
// `startUpdater`, the key tap's stop, every command from the channel
// performed by the actions, and at quit the stop of `reading` (none: no
// stop).
AppHooks applicationHooks(AppModel& model, KeyTap& keyTap, Actions& actions, std::function<void()> startUpdater,
                          ThreadExecutor* reading = nullptr);

class Application {
public:
    // An application whose settings (and templates) live in `settingsFile`'s
    // folder and the journals of its file work in `journals`; `exitLoop`
    // ends the event loop after the quit (QCoreApplication::quit in the
    // program).
    Application(Platform::FileURL settingsFile, MarrowfenKit::JournalFolder journals, std::function<void()> exitLoop);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The receiver of the command channel, to attach the listener to.
    ChannelCommandReceiver& commandReceiver() { return system_.commands(); }
    // Runs the start-up (MarrowfenApp::launch) with the launching command.
    void launch(std::optional<std::string> launchCommand);
    // The Quit path.
    void quit() { shell_.quit(); }
    // Abandons the update queue's transfer and joins its thread; main()
    // calls it before returning, so no transfer outlives the event loop.
    void stopNetwork() { updateQueue_.stop(); }

    Layers& layers() { return system_.layers(); }
    AppModel& model() { return model_; }
    KeyTap& keyTap() { return keyTap_; }
    Actions& actions() { return actions_; }
    MarrowfenApp& shell() { return shell_; }
    // The updater once launching has started it; null before.
    Updater* updater() const { return updater_.get(); }

private:
    // How many reads may run at once; jobs beyond wait.
    static constexpr int readingThreads = 8;

    // Starts the updater (its framework's daily checks) unless it runs.
    Updater& startUpdater();
    SceneActions sceneActions();

    SystemLayers system_;
    QtScreens screens_;
    // Every read of the disk the windows and panels wait for (the go-to
    // panel's listings and its Return, the size panel's measurements and
    // icons, the rename preview's checks, …), on threads apart from the
    // file-work queue's. It grows past jobs stuck on a hung mount, and such a
    // job delays quitting by at most two seconds (the quit stops it with the
    // settings' write within that time, AppDelegate::quitWait); a job still
    // stuck then is left behind, sharing what it uses (Executor.h).
    ThreadExecutor reading_{readingThreads, AppDelegate::quitWait};
    GoToPanel goTo_;
    CutHUD cutHUD_;
    SizePanel sizePanel_;
    PanelServices panels_;
    AppModel model_;
    KeyTap keyTap_;
    QtMenuPresenter menus_;
    PathTerminalLauncher terminals_;
    DesktopSharingServices sharing_;
    Actions actions_;
    UpdateQueue updateQueue_;
    std::unique_ptr<QObject> updateContext_;  // receives the network answers while the application lives
    AlertUpdatePrompts prompts_;
    std::unique_ptr<Updater> updater_;
    SystemFolderPicker folderPicker_;
    SystemOpenPanel openPanel_;
    KindredWindow kindred_;
    MarrowfenApp shell_;
};

}  // namespace Marrowfen
