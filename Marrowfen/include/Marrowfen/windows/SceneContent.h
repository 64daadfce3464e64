#pragma once
// The contents of the application's scenes, each made by one factory: the
// main window's view, the batch-rename window's view, the tray menu's
// content and the window of the maker's other applications. Each factory is
// the one place that names what it makes; what the contents do beyond the
// model comes in as SceneActions from the application object.

#include "MarrowfenKit/PathStyle.h"
#include "MarrowfenKit/TerminalApp.h"
#include "Platform/FileURL.h"
#include "Plinthwork/MenuBarModel.h"

#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace Marrowfen {

class AppModel;
class FolderPicker;
class OpenPanel;

// What the scenes' contents do beyond the model: the application binds these
// to its actions, key tap, terminals and windows; an empty one does nothing
// (false for startKeyTap and terminalInstalled; cancelCut then clears the
// model's mirror of the cut).
struct SceneActions {
    std::function<void()> renameFinderSelection;
    std::function<void()> sizeOfFinderSelection;
    std::function<void(const std::vector<Platform::FileURL>&, MarrowfenKit::PathStyle)> copyPaths;
    std::function<bool()> startKeyTap;
    std::function<void()> cancelCut;
    // Whether a terminal can be started here (the settings' terminal picker).
    std::function<bool(MarrowfenKit::TerminalApp)> terminalInstalled;
    // Shows the window of the maker's other applications.
    std::function<void()> showKindredWindow;
};

// What the tray menu's stand-in content does.
struct TrayMenuActions {
    std::function<void()> openMain;
    std::function<void()> checkForUpdates;
    std::function<void()> quit;
};

// The dialogs the scenes' contents open, owned by the application.
struct SceneDialogs {
    FolderPicker& folderPicker;  // the main view's folder choices
    OpenPanel& openPanel;        // the rename window's Add Files
};

// The content of the window "main", reading the model.
QWidget* makeMainView(AppModel& model, FolderPicker& folderPicker, const SceneActions& scene);
// The footer at the end of How to Use that leads to the maker's other
// applications (`showWindow`).
QWidget* makeKindredFooter(std::function<void()> showWindow);
// The content of the window "rename", reading the model and its rename model.
QWidget* makeRenameView(AppModel& model, OpenPanel& openPanel);
// Fills the tray item's menu and keeps it current.
void fillTrayMenu(QMenu& menu, AppModel& model, const TrayMenuActions& actions, const SceneActions& scene);
// The tray menu's items that work on the file manager's selection, for a
// window's Go menu where there is no tray.
QList<Plinthwork::MenuItem> finderSelectionMenuItems(AppModel& model, const SceneActions& scene);

}  // namespace Marrowfen
