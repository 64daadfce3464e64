#pragma once
// The content of the tray item's menu, as a plain model of menu entries
// that is rendered into one QMenu and brought up to date whenever the state
// it shows changes (the setup state, the pending cut, the notice, the undo history,
// the settings):
//
//   Set Up Halvane…                            while Accessibility is missing
//   | Cut: “a.txt” (Ctrl+V in the file manager moves them)   or, with a pending cut
//   | Cancel Cut
//   | <the notice>                             or, with a notice
//   ---
//   Go to Path…
//   Batch Rename File Manager Selection…
//   Size of File Manager Selection
//   Copy Path of File Manager Selection
//   ---
//   Undo [<title>]                             disabled with an empty history
//   ---
//   Settings… (Ctrl+,)   Halvane Setup…   How to Use
//   ---
//   Check for Updates…   More Mac Apps…
//   ---
//   Quit Halvane (Ctrl+Q)
//
// A text line is a disabled item, shown as plain text. Only Settings… and
// Quit have shortcuts (Ctrl stands for Command). UI thread only.

#include "Marrowfen/model/Observable.h"
#include "Marrowfen/model/Pane.h"
#include "MarrowfenKit/PathStyle.h"
#include "Platform/FileURL.h"
#include "Plinthwork/MenuBarModel.h"

#include <QList>

#include <functional>
#include <vector>

class QMenu;

namespace Marrowfen {

class AppModel;

// What the menu's items do beyond the model, its layers and panels.
struct MenuCommands {
    std::function<void()> renameFinderSelection;
    std::function<void()> sizeOfFinderSelection;
    std::function<void(const std::vector<Platform::FileURL>&, MarrowfenKit::PathStyle)> copyPaths;
    std::function<void()> checkForUpdates;
    std::function<void()> showKindredWindow;
    std::function<void()> quit;
    // Cancel Cut: the key tap drops its cut (none: the model's mirror is
    // cleared and the cut display told).
    std::function<void()> cancelCut;
};

class MenuContent {
public:
    MenuContent(AppModel& model, MenuCommands commands);

    // The entries for the model as it is now, top to bottom.
    QList<Plinthwork::MenuItem> items() const;
    // The entries that work on the file manager: Go to Path…, then, where
    // the bridge can tell the file manager's selection, Batch Rename, Size
    // and Copy Path of the file manager's selection.
    QList<Plinthwork::MenuItem> finderSelectionItems() const;

    // Opens the main window on `pane`: the pane is written only when it
    // differs, then the regular policy, the window opened through the stored
    // opener (none stored: nothing opens), the application activated.
    void openMain(Pane pane);
    // Drops the key tap's pending cut and mirrors that into the model and
    // the cut display.
    void cancelCut();
    // Asks the file manager for its selection and copies the paths in the
    // path style of the settings at the time the answer arrives; with no
    // selection, the notice "Select something in the file manager first.".
    // Returns at once.
    void copyFinderSelectionPaths();

    // Calls `changed` after every change of the state the menu shows.
    std::vector<Subscription> watch(const std::function<void()>& changed);

private:
    AppModel& model_;
    MenuCommands commands_;
};

// Keeps `menu` showing the content for as long as the menu lives. Each
// change is made in place (Plinthwork/MenuRendering.h): an open menu stays
// open, with the keyboard on the same entry.
void bindMenu(QMenu& menu, AppModel& model, MenuCommands commands);

}  // namespace Marrowfen
