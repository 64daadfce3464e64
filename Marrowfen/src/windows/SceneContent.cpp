// The contents of the scenes: the views of the windows "main" and "rename",
// the footer of the main window, the tray menu, the list window and the
// command handler, each made from the application model.

#include "Marrowfen/windows/SceneContent.h"

#include "Marrowfen/actions/Actions.h"
#include "Marrowfen/model/AppModel.h"
#include "Marrowfen/Desktop/FolderPicker.h"
#include "Marrowfen/Desktop/Layers.h"
#include "Marrowfen/Desktop/TerminalLauncher.h"
#include "Marrowfen/actions/KeyTap.h"
#include "Marrowfen/windows/KindredView.h"
#include "Marrowfen/windows/MainView.h"
#include "Marrowfen/menus/MenuContent.h"
#include "Marrowfen/rename/RenameView.h"
#include "Platform/UserFolders.h"
#include "Plinthwork/Plinthset.h"

#include <QMenu>

namespace Marrowfen {

namespace {

// The menu's commands: the application's actions (made when first used),
// the list window and what the shell hands over.
MenuCommands menuCommands(AppModel& model, const TrayMenuActions& actions) {
    return MenuCommands{
        [] { Actions::shared().renameFinderSelection(); },
        [] { Actions::shared().sizeOfFinderSelection(); },
        [](const std::vector<Platform::FileURL>& urls, MarrowfenKit::PathStyle style) {
            Actions::shared().copyPaths(urls, style);
        },
        actions.checkForUpdates,
        [&model] { showKindredWindow(model); },
        actions.quit,
    };
}

}  // namespace

QWidget* makeMainView(AppModel& model) {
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
                                   [&model] { return model.keyTap() != nullptr && model.keyTap()->start(); },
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

void fillTrayMenu(QMenu& menu, AppModel& model, const TrayMenuActions& actions) {
    bindMenu(menu, model, menuCommands(model, actions));
}

QList<Plinthwork::MenuItem> finderSelectionMenuItems(AppModel& model) {
    return MenuContent(model, menuCommands(model, TrayMenuActions{})).finderSelectionItems();
}

void showKindredWindow(AppModel& model) {
    showKindredWindow(model.layers().activation, model.layers().workspace);
}

void performCommand(const MarrowfenKit::FinderCommand& command) {
    Actions::shared().perform(command);
}

}  // namespace Marrowfen
