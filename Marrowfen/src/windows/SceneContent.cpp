// The contents of the scenes: the views of the windows "main" and "rename",
// the footer of the main window, the tray menu and the list window, each
// made from the application model and the scenes' actions.

#include "Marrowfen/windows/SceneContent.h"

#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/FolderPicker.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/windows/KindredView.h"
#include "Marrowfen/windows/MainView.h"
#include "Marrowfen/menus/MenuContent.h"
#include "Marrowfen/rename/RenameView.h"
#include "Platform/UserFolders.h"
#include "Plinthwork/Plinthset.h"

#include <QMenu>

namespace Marrowfen {

namespace {

// The menu's commands: the scenes' actions, the list window and what the
// shell hands over.
MenuCommands menuCommands(const TrayMenuActions& actions, const SceneActions& scene) {
    return MenuCommands{
        scene.renameFinderSelection,
        scene.sizeOfFinderSelection,
        scene.copyPaths,
        actions.checkForUpdates,
        scene.showKindredWindow,
        actions.quit,
        scene.cancelCut,
    };
}

}  // namespace

QWidget* makeMainView(AppModel& model, FolderPicker& folderPicker, const SceneActions& scene) {
    return new MainView(model, MainViewServices{
                                   model.layers().windowOpener.action(),
                                   folderPicker,
                                   [installed = scene.terminalInstalled](MarrowfenKit::TerminalApp app) {
                                       return installed && installed(app);
                                   },
                                   Platform::UserFolders::home(),
                                   NetworkUse::thisBuild(),
                                   [start = scene.startKeyTap] { return start && start(); },
                                   [] { Plinthwork::CloseWindowAction::performClose.run(); },
                                   [show = scene.showKindredWindow] { return makeKindredFooter(show); },
                               });
}

QWidget* makeKindredFooter(std::function<void()> showWindow) {
    auto* footer = new KindredFooter(std::move(showWindow));
    footer->setObjectName(QStringLiteral("kindredFooter"));
    return footer;
}

QWidget* makeRenameView(AppModel& model, OpenPanel& openPanel) {
    auto* view = new RenameView(model, model.rename, openPanel);
    view->setObjectName(QStringLiteral("renameView"));
    return view;
}

void fillTrayMenu(QMenu& menu, AppModel& model, const TrayMenuActions& actions, const SceneActions& scene) {
    bindMenu(menu, model, menuCommands(actions, scene));
}

QList<Plinthwork::MenuItem> finderSelectionMenuItems(AppModel& model, const SceneActions& scene) {
    return MenuContent(model, menuCommands(TrayMenuActions{}, scene)).finderSelectionItems();
}

}  // namespace Marrowfen
