#pragma once
// The application's own menu commands, as edits of a menu bar model that
// both windows render into their menu bars:
//
//   Halvane   About Halvane, Check for Updates…, More Mac Apps… / Quit Halvane (Ctrl+Q)
//   File      Undo File Change[: <title>] (Ctrl+Alt+Z) / Close Window (Ctrl+W)
//   Go        Setup, Settings, Undo History, How to Use (Ctrl+1…4) / Batch Rename (Ctrl+Shift+R)
//   Help      Halvane Help (Ctrl+?)
//
// The File menu's New and Save groups are emptied. Ctrl stands for the
// Command key and Alt for Option.

#include "Marrowfen/model/Pane.h"
#include "Plinthwork/MenuBarModel.h"

#include <QString>

#include <functional>

namespace Marrowfen {

class AppModel;
class AppActivation;
class WindowOpener;

class AppCommands {
public:
    // What the commands do beyond the model and the windows.
    struct Actions {
        std::function<void()> showAbout;
        std::function<void()> checkForUpdates;
        std::function<void()> showKindredWindow;
        std::function<void()> quit;
    };

    AppCommands(AppModel& model, AppActivation& activation, WindowOpener& opener, Actions actions);

    // The edits, in order: the application menu's info group, the File
    // menu's New and Save groups emptied, Undo File Change after the New
    // group, the Go menu, the Quit item, then Close Window and the Help item.
    Plinthwork::Commands body() const;
    // The standard menu bar for "Halvane" with body() applied.
    Plinthwork::MenuBarModel menuBar() const;

    // Opens the main window on `pane`: the pane is set only when it differs,
    // then the regular policy, the window opened (brought forward when
    // open), the application activated.
    void showPane(Pane pane);
    void showHelpPane() { showPane(Pane::help); }
    // Opens the batch-rename window as it is: regular policy, open, activate.
    void openBatchRename();
    // Items for the end of the Go menu, after a separator (where no tray
    // menu offers them).
    void addToGoMenu(QList<Plinthwork::MenuItem> items) { goExtras_.append(std::move(items)); }

    // "Undo File Change", or "Undo File Change: <title>" for the newest entry.
    static QString undoTitle(const AppModel& model);

private:
    AppModel& model_;
    AppActivation& activation_;
    WindowOpener& opener_;
    Actions actions_;
    QList<Plinthwork::MenuItem> goExtras_;
};

}  // namespace Marrowfen
