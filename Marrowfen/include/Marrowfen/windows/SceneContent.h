#pragma once
// The contents of the application's scenes, each made by one factory: the
// main window's view, the batch-rename window's view, the tray menu's
// content and the window of the maker's other applications. Each factory is
// the one place that names what it makes; what the contents do beyond the
// model comes in as SceneActions from the application object.

#include "MarrowfenKit/PathStyle.h"
#include "Platform/FileURL.h"
#include "Plinthwork/MenuBarModel.h"

#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace Marrowfen {

class AppModel;

// What the scenes' contents do beyond the model: the application binds these
// to its actions and key tap; an empty one does nothing (false for
// startKeyTap; cancelCut then clears the model's mirror of the cut).
struct SceneActions {
    std::function<void()> renameFinderSelection;
    std::function<void()> sizeOfFinderSelection;
    std::function<void(const std::vector<Platform::FileURL>&, MarrowfenKit::PathStyle)> copyPaths;
    std::function<bool()> startKeyTap;
    std::function<void()> cancelCut;
};

// What the tray menu's stand-in content does.
struct TrayMenuActions {
    std::function<void()> openMain;
    std::function<void()> checkForUpdates;
    std::function<void()> quit;
};

// The content of the window "main", reading the model.
QWidget* makeMainView(AppModel& model, const SceneActions& scene);
// The footer at the end of How to Use that leads to the maker's other
// applications.
QWidget* makeKindredFooter(AppModel& model);
// The content of the window "rename", reading the model and its rename model.
QWidget* makeRenameView(AppModel& model);
// Fills the tray item's menu and keeps it current.
void fillTrayMenu(QMenu& menu, AppModel& model, const TrayMenuActions& actions, const SceneActions& scene);
// The tray menu's items that work on the file manager's selection, for a
// window's Go menu where there is no tray.
QList<Plinthwork::MenuItem> finderSelectionMenuItems(AppModel& model, const SceneActions& scene);
// Shows the window that lists the maker's other applications.
void showKindredWindow(AppModel& model);

}  // namespace Marrowfen
