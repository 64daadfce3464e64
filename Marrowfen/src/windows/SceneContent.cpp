// The contents of the scenes: the views of the windows "main" and "rename",
// the footer of the main window, the tray menu and the list window, each
// made from the application model and the scenes' actions.

#include "Marrowfen/windows/SceneContent.h"

#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/FolderPicker.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/TerminalLauncher.h"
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
MenuCommands menuCommands(AppModel& model, const TrayMenuActions& actions, const SceneActions& scene) {
    return MenuCommands{
        scene.renameFinderSelection,
        scene.sizeOfFinderSelection,
        scene.copyPaths,
        actions.checkForUpdates,
        [&model] { showKindredWindow(model); },
        actions.quit,
        scene.cancelCut,
    };
}

}  // namespace

QWidget* makeMainView(AppModel& model, const SceneActions& scene) {
    static SystemFolderPicker folderPicker;
    return new MainView(model, MainViewServices{
                                   model.layers().windowOpener.action(),
                                   folderPicker,
                                   [](MarrowfenKit::TerminalApp app) {
                                       static PathTerminalLauncher terminals;
                                       return terminals.isInstalled(app);
                                   },
                                   Platform::UserFolders::home(),
                                   NetworkUse{},
                                   [start = scene.startKeyTap] { return start && start(); },
                                   [] { Plinthwork::CloseWindowAction::performClose.run(); },
                                   [&model] { return makeKindredFooter(model); },
                               });
}

QWidget* makeKindredFooter(AppModel& model) {
    auto* footer = new KindredFooter(model);
    footer->setObjectName(QStringLiteral("kindredFooter"));
    return footer;
}

QWidget* makeRenameView(AppModel& model) {
    auto* view = new RenameView(model, model.rename);
    view->setObjectName(QStringLiteral("renameView"));
    return view;
}

void fillTrayMenu(QMenu& menu, AppModel& model, const TrayMenuActions& actions, const SceneActions& scene) {
    bindMenu(menu, model, menuCommands(model, actions, scene));
}

QList<Plinthwork::MenuItem> finderSelectionMenuItems(AppModel& model, const SceneActions& scene) {
    return MenuContent(model, menuCommands(model, TrayMenuActions{}, scene)).finderSelectionItems();
}

void showKindredWindow(AppModel& model) {
    showKindredWindow(model.layers().activation, model.layers().workspace);
}

}  // namespace Marrowfen
