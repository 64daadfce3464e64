#pragma once
// The switchboard for commands from the file manager: each FinderCommand is
// carried out here, with the core library doing the file work, the undo
// history and the notice line of the application model reporting it, and
// the panels, the rename window, the key tap and the desktop layers doing
// the rest.
//
// Everything here runs on the UI thread. Work users would wait on (Paste
// Here's move, Unblock's scan and removal, Send To's copy, move or archive,
// New File's creation) runs as jobs on the model's one serial FileWork
// queue, in the order asked; each job's result is applied on the UI thread.
//
// Commands run one at a time: a command that arrives while an alert or the
// My Templates menu of an earlier one is open waits until it has closed,
// and the waiting commands then run in arrival order.
//
// Nothing here throws: every failure reaches the user, as an alert with the
// reason or as the notice line, never the caller.

#include "Marrowfen/actions/ActionDispatch.h"
#include "Marrowfen/actions/ActionTexts.h"
#include "Marrowfen/Desktop/AlertPresenter.h"
#include "Marrowfen/Desktop/MenuPresenter.h"
#include "Marrowfen/Desktop/Scheduler.h"
#include "Marrowfen/Desktop/SharingServices.h"
#include "Marrowfen/work/RevealBatch.h"
#include "MarrowfenKit/CommandOrigin.h"
#include "MarrowfenKit/FinderCommand.h"
#include "MarrowfenKit/Move.h"
#include "MarrowfenKit/PathStyle.h"
#include "MarrowfenKit/SendTo.h"
#include "MarrowfenKit/TemplateCatalog.h"
#include "Platform/FileURL.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Marrowfen {

class AppModel;
class KeyTap;
class TerminalLauncher;
struct Layers;
struct PanelServices;

// What the actions work with: the model, the key tap, the layers and panels
// they were made over, and the layers of their own.
struct ActionContext {
    AppModel& model;
    KeyTap& keyTap;
    Layers& layers;
    PanelServices& panels;
    MenuPresenter& menus;
    TerminalLauncher& terminals;
    SharingServices& sharing;
    // The user's home folder: "~" of copied paths, the parent of Desktop,
    // Documents and Downloads.
    Platform::FileURL home;
    // The folder of the office blank templates (none without them).
    std::optional<Platform::FileURL> officeFolder;
    // How the unblock confirmation writes a download's date.
    ActionTexts::DateFormatter formatDate;
};

class Actions {
public:
    // How long New File waits before it sends Return to start renaming.
    static constexpr Duration renameDelay{600};
    // The same for a file shown in Dolphin, which lists a new file when it
    // reads its folder again (half a second after the change, and more on a
    // busy computer) and selects it only then.
    static constexpr Duration dolphinRenameDelay{2000};
    // The hint shown in an empty rename window opened on the file manager's
    // selection: "Select files in the file manager, then click Add File
    // Manager Selection (or drop files here)."
    static std::string emptySelectionHint();

    explicit Actions(ActionContext context);
    ~Actions();
    Actions(const Actions&) = delete;
    Actions& operator=(const Actions&) = delete;

    // --- Dispatch ----------------------------------------------------------
    // Carries the command out (see ActionDispatch.h); a command that lacks
    // what its action needs does nothing. What it shows afterwards goes to
    // the file manager it came from (`origin`). Never throws. A Paste Here or
    // Open Terminal on one item first looks on the reading executor whether
    // the item is a folder; commands that come meanwhile wait, in order.
    void perform(const MarrowfenKit::FinderCommand& command,
                 MarrowfenKit::CommandOrigin origin = MarrowfenKit::CommandOrigin::unknown);
    // Commands waiting for an open alert or menu to close, or for the look
    // at an item of the command before them.
    int waitingCount() const { return static_cast<int>(waiting_.size()); }

    // --- Operations --------------------------------------------------------
    // Moves the pending cut into `folder` (the cut is used up first,
    // whatever the outcome).
    void pasteHere(const Platform::FileURL& folder,
                   MarrowfenKit::CommandOrigin origin = MarrowfenKit::CommandOrigin::unknown);
    // The paths in the style onto the clipboard as text, through the client
    // that may write it (ClipboardWrite.h), then a notice: "Copied…" once the
    // clipboard holds the text, else a refusal that says how to copy
    // instead. Nothing at all for no URLs.
    void copyPaths(const std::vector<Platform::FileURL>& urls, MarrowfenKit::PathStyle style);
    // Opens the folder in the configured terminal (or the system one); a
    // terminal that does not start, or ends right after it started with a
    // failure (terminalStartWindow), gets the alert "Couldn't open <title>"
    // with the reason.
    void openTerminal(const Platform::FileURL& folder);
    // Asks, then removes the download mark from the items and everything
    // inside them.
    void unblock(const std::vector<Platform::FileURL>& items);
    // Loads the files, in name order, into the rename window and opens it.
    void showRenameWindow(std::vector<Platform::FileURL> urls);

    // Sends the items to an archive, a sharing service or a folder; returns
    // once the work is queued or handed over.
    void sendTo(const MarrowfenKit::SendTarget& target, const std::vector<Platform::FileURL>& items, bool alternate,
                MarrowfenKit::CommandOrigin origin = MarrowfenKit::CommandOrigin::unknown);
    // Hands the items to the service, or says why it cannot take them; the
    // service's check of the items runs on the reading executor first.
    void share(SharingService service, const std::vector<Platform::FileURL>& items, const std::string& reason);
    // The end of a Send To copy or move: records, then reports.
    void finishTransfer(bool move, const std::vector<MarrowfenKit::Move>& moves,
                        const std::vector<MarrowfenKit::Move>& copies, const std::optional<std::string>& failure,
                        const std::string& destName);
    // The end of a Send To archive: the archive, or the error's text.
    using ZipOutcome = std::variant<Platform::FileURL, std::string>;
    void finishZip(const ZipOutcome& outcome, const std::vector<Platform::FileURL>& items,
                   MarrowfenKit::CommandOrigin origin = MarrowfenKit::CommandOrigin::unknown);

    // Creates the item of the template with this identifier in `folder`.
    void newFile(const std::string& templateId, const Platform::FileURL& folder,
                 MarrowfenKit::CommandOrigin origin = MarrowfenKit::CommandOrigin::unknown);
    // Lists the user's templates on the reading executor, then pops up their
    // menu for `folder`; the commands that come meanwhile wait until it has
    // closed.
    void showTemplatesMenu(const Platform::FileURL& folder,
                           MarrowfenKit::CommandOrigin origin = MarrowfenKit::CommandOrigin::unknown);
    // 0.6 s after a new file (2 s for one shown in Dolphin): sends the rename
    // key to the file manager so it starts renaming the new item, when it
    // still can; where no key reaches it, asks for its own rename action
    // instead.
    void renameNewItem(const Platform::FileURL& url,
                       MarrowfenKit::CommandOrigin origin = MarrowfenKit::CommandOrigin::unknown);

    // The file manager's selection into the rename window (with a hint when
    // there is none).
    void renameFinderSelection();
    // The size panel for the file manager's selection, else for its front
    // folder, else a notice.
    void sizeOfFinderSelection();

    // Receives the My Templates menu's choices.
    class MenuTarget {
    public:
        explicit MenuTarget(Actions& actions) : actions_(actions) {}

        // The folder the last My Templates menu was opened on, and the file
        // manager its command came from.
        std::optional<Platform::FileURL> folder;
        MarrowfenKit::CommandOrigin origin = MarrowfenKit::CommandOrigin::unknown;

        // A template item: its represented object, the template's identifier.
        void pick(const std::optional<std::string>& representedObject);
        // "Open Templates Folder".
        void openFolder();

    private:
        Actions& actions_;
    };
    MenuTarget& menuTarget() { return menuTarget_; }

    // Receives the results of this object's background work while it lives.
    QObject* context() const { return context_.get(); }

private:
    class ModalScope;
    void dispatch(const MarrowfenKit::FinderCommand& command, MarrowfenKit::CommandOrigin origin);
    void popUpTemplatesMenu(const Platform::FileURL& folder, const Platform::FileURL& templatesFolder,
                            const std::vector<MarrowfenKit::FileTemplate>& templates,
                            const std::vector<ItemIcon::Names>& icons, MarrowfenKit::CommandOrigin origin);
    void run(const ActionDispatch& dispatch, MarrowfenKit::CommandOrigin origin);
    void cut(const std::vector<Platform::FileURL>& items);
    int runAlert(Alert alert);
    void runWaiting();
    // Runs the waiting commands from the event loop, after the operation
    // that held them has finished.
    void runWaitingLater();

    ActionContext c_;
    // Every reveal of the actions goes through it, so a flood of commands
    // shows its items in one call per folder.
    RevealBatch reveals_;
    MenuTarget menuTarget_;
    std::unique_ptr<QObject> context_;
    int modalDepth_ = 0;
    bool looking_ = false;  // a command waits for a look at its item
    std::deque<std::pair<MarrowfenKit::FinderCommand, MarrowfenKit::CommandOrigin>> waiting_;
    std::vector<ScheduledTask> renameTasks_;
};

}  // namespace Marrowfen
