#pragma once
// The contents of the application's scenes, each made by one factory: the
// main window's view, the batch-rename window's view, the tray menu's
// content and the window of the maker's other applications; and what
// performs a command. Each factory is the one place that names what it
// makes.

#include "MarrowfenKit/FinderCommand.h"
#include "Plinthwork/MenuBarModel.h"

#include <functional>

class QMenu;
class QWidget;

namespace Marrowfen {

class AppModel;

// What the tray menu's stand-in content does.
struct TrayMenuActions {
    std::function<void()> openMain;
    std::function<void()> checkForUpdates;
    std::function<void()> quit;
};

// The content of the window "main", reading the model.
QWidget* makeMainView(AppModel& model);
// The footer at the end of How to Use that leads to the maker's other
// applications.
QWidget* makeKindredFooter(AppModel& model);
// The content of the window "rename", reading the model and its rename model.
QWidget* makeRenameView(AppModel& model);
// Fills the tray item's menu and keeps it current.
void fillTrayMenu(QMenu& menu, AppModel& model, const TrayMenuActions& actions);
// The tray menu's items that work on the file manager's selection, for a
// window's Go menu where there is no tray.
QList<Plinthwork::MenuItem> finderSelectionMenuItems(AppModel& model);
// Shows the window that lists the maker's other applications.
void showKindredWindow(AppModel& model);
// Carries out a command from the file-manager extension.
void performCommand(const MarrowfenKit::FinderCommand& command);

}  // namespace Marrowfen
