#pragma once
// The application's one piece of observable state: the settings with their
// file, the permission flags of the Setup pane, whether the key tap runs,
// the main window's pane, a mirror of the pending keyboard cut, the undo
// history, the notice line, the file-work queue and the batch-rename model.
// UI thread only.
//
// A job on the file-work queue or the reading executor whose work fails
// without telling its failure itself (Executor.h) is told in the notice
// line and on standard error.
//
// Timed work goes through the Scheduler layer: the save 0.4 s after the last
// settings change (written off the UI thread, SettingsWrites.h), the notice
// cleared 8 s after the latest notice (a held notice stays until it was
// seen), and the 2-second permission poll. The model keeps the handles of its
// timers, so none of them runs after the model is gone.
//
// Permissions this system lacks (the layers say whether each one exists
// here) keep their honest values (not trusted, automation unknown) and count
// as nothing left to set up; the poll asks nothing about them, and does not
// run at all where none of them exists.

#include "Marrowfen/work/FileWork.h"
#include "Marrowfen/Desktop/FinderBridge.h"
#include "Marrowfen/base/Observable.h"
#include "Marrowfen/model/NoticeKind.h"
#include "Marrowfen/model/Pane.h"
#include "Marrowfen/model/Permission.h"
#include "Marrowfen/model/RenameModel.h"
#include "Marrowfen/model/SettingsWrites.h"
#include "Marrowfen/model/UndoHistory.h"
#include "Marrowfen/Desktop/Scheduler.h"
#include "MarrowfenKit/CutPasteMachine.h"
#include "MarrowfenKit/MarrowfenConfig.h"
#include "MarrowfenKit/UndoLog.h"
#include "MarrowfenKit/WorkJournal.h"
#include "Platform/FileURL.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace Marrowfen {

struct Layers;
struct PanelServices;

class AppModel {
public:
    // How long after the last settings change they are saved.
    static constexpr Duration saveDelay{400};
    // How long a notice stays after the latest one.
    static constexpr Duration noticeDuration{8000};
    // The interval of the permission poll.
    static constexpr Duration permissionPollInterval{2000};

    // A model over these layers that loads and saves `settingsFile` (none:
    // settings stay at their defaults, nothing is written, no templates
    // folder), keeps the journals of its file work in `journals` (none:
    // file work keeps no journal, nothing is recovered) and hands panel work
    // to `panels`. The rename preview's checks of the disk run on `reading`
    // (none: the layers' executor), which the application keeps apart from
    // the file work's threads so that a hung mount holds up no file work.
    AppModel(Layers& layers, std::optional<Platform::FileURL> settingsFile, PanelServices& panels,
             Executor* reading = nullptr, MarrowfenKit::JournalFolder journals = {});
    ~AppModel();
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // --- Observed state ---------------------------------------------------
    // The settings. Every stored change that differs from the old value (a
    // whole value or an edit in place) schedules the save.
    Observable<MarrowfenKit::MarrowfenConfig> config;
    Observable<bool> trusted{false};           // may watch the session's keys
    Observable<bool> extensionEnabled{false};  // the file-manager extension is on
    Observable<Permission::Automation> automation{Permission::Automation::unknown};
    // The outcome of the last attempt to start the key tap, which follows
    // `trusted` (KeyTap.h).
    Observable<bool> tapRunning{false};
    Observable<Pane> pane{Pane::overview};
    Observable<std::optional<MarrowfenKit::PendingCut>> cut;  // mirror of the key tap's pending cut
    UndoHistory undo;                                         // every change notifies
    Observable<std::optional<std::string>> lastNotice;
    // What the notice line reports, which decides its mark: the kind its
    // notice was posted with, or the gravest of the notices it joins.
    Observable<NoticeKind> noticeKind{NoticeKind::success};
    // Whether this system has each permission at all (read with the rest).
    Observable<bool> accessibilityAvailable{false};
    Observable<bool> extensionAvailable{false};
    Observable<bool> automationAvailable{false};
    // What the file-manager bridge can answer on this desktop (read with the
    // permissions): the menus offer the selection items, the rename window
    // Add Finder Selection and the settings the rename of new files only
    // where it can.
    Observable<BridgeAvailability> bridge;
    // Whether the application opens at login: the login item's status, read
    // at start and after each change, off the UI thread.
    Observable<bool> openAtLogin{false};

    // The serial queue for changes to the user's files, and whether it works.
    FileWork fileWork;
    Observable<bool>& fileWorkRunning;

    // The one batch-rename model.
    RenameModel rename;

    // The settings file, fixed at construction.
    const std::optional<Platform::FileURL> file;

    // --- Operations --------------------------------------------------------
    // The launch sequence: settings, the rename rule, permissions (a key tap
    // that follows `trusted` starts here), extension registration (off the
    // UI thread, with the settings' writes), the login item's status (off the
    // UI thread too), poll; then, first on the file-work queue, the
    // recovery of work a killed process left half done (Recovery.h), whose
    // outcome is held in the notice line until the user has seen it
    // (holdNotice) and written to standard error.
    //
    // Settings that did not read cleanly are kept beside the file at once
    // (ConfigFile::keepAside, with a notice), before anything is written
    // over them; what a save cut off by a kill left beside the file goes.
    void start();
    // Reads the three permission states (and whether each exists here) and
    // what the bridge can answer. Makes no bus call and starts no process.
    void refreshPermissions();
    // Starts the 2-second permission poll unless one runs or this system has
    // none of the three permissions (then there is nothing to wait for).
    void startPermissionPolling();
    // Restarts the 0.4 s save timer.
    void scheduleSave();
    // Writes `config` to `file` now, and the file managers' menus that show
    // the settings; a failure becomes the notice "Couldn't save settings:
    // <description>". Nothing is written over a settings file that did not
    // read cleanly until its bytes are kept. The write runs on the reading
    // executor and is told on the UI thread.
    void saveNow();
    // The same, written here on the UI thread before it returns (the quit),
    // waiting for an earlier write still running no later than `deadline`;
    // a failure is also written to standard error, as nobody may see the
    // notice line any more.
    void saveBefore(std::chrono::steady_clock::time_point deadline);
    // Shows the notice, of the kind it is, and clears it 8 s later, unless
    // a newer one came.
    void notice(const std::string& text, NoticeKind kind);
    // Shows `text` after the notice that is showing, or alone when none is.
    void addNotice(const std::string& text, NoticeKind kind);
    // Shows `text` after the notice that is showing and keeps it until
    // noticeSeen(): what the recovery of killed work did, which may be told
    // while nobody looks (an application started into the tray at login).
    // Newer notices show after it, and the line keeps the gravest kind of
    // what it shows.
    void holdNotice(const std::string& text, NoticeKind kind);
    // The tray menu or the main window was opened: held notices clear 8 s
    // later (or with the next notice) like any other.
    void noticeSeen();
    // Appends an undo entry.
    void record(std::string title, MarrowfenKit::FileChange change);
    // Takes the newest undo entry off at once, reverses it on the file-work
    // queue, then posts "Undid <title>." (or "Undid <title>, mostly: <p1>
    // <p2>") and tells the undo history's subscribers (UndoHistory::undone).
    // Nothing when the log is empty.
    void undoLast();
    // Creates "<settings folder>/Templates" if needed (on the reading
    // executor) and opens it.
    void openTemplatesFolder();
    // Registers or unregisters the login item on the reading executor, then
    // sets `openAtLogin` to its real status; a failure becomes the notice
    // "Couldn't change Open at Login: <description>".
    void setOpenAtLogin(bool on);

    // "<settings folder>/Templates"; nothing without a settings file.
    std::optional<Platform::FileURL> templatesFolder() const;
    // Where the journals of file work in progress are kept, fixed at
    // construction.
    const MarrowfenKit::JournalFolder& journals() const { return journals_; }

    // What the Setup pane still needs: a permission that exists here and is
    // not granted. One that does not exist here is nothing to do.
    bool needsAccessibility() const;
    bool needsExtension() const;
    bool needsAutomation() const;
    // Nothing available is left to grant (the poll's end, "all set").
    bool permissionsSettled() const;

    // Whether a save, a notice clearing or the poll is waiting.
    bool isSavePending() const { return saveTask_.isPending(); }
    bool isNoticePending() const { return noticeTask_.isPending(); }
    bool isPermissionPollRunning() const { return static_cast<bool>(permissionTask_); }

    Layers& layers() const { return layers_; }
    // Runs the reads of the disk the windows wait for, and the writes of
    // the settings.
    Executor& reading() const { return reading_; }
    PanelServices& panels() { return panels_; }
    // Receives results of this model's background work while it lives.
    QObject* context() const { return context_.get(); }

    // The notice for a job on the model's executors that failed without
    // telling its failure itself: "Something went wrong: <what>".
    static std::string jobFailedNotice(const std::string& what);

private:
    void loadSettings();
    void recoverInterruptedWork();
    void noticeKept(const Platform::FileURL& kept);
    void reportSave(const SettingsWrites::Outcome& outcome);
    void restartNoticeTimer();

    Layers& layers_;
    Executor& reading_;
    PanelServices& panels_;
    std::unique_ptr<QObject> context_;
    MarrowfenKit::MarrowfenConfig seenConfig_;  // the value before the latest change
    SettingsWrites settingsWrites_;             // over `file`
    MarrowfenKit::JournalFolder journals_;
    Subscription configWatch_;
    ScheduledTask saveTask_;
    ScheduledTask permissionTask_;
    ScheduledTask noticeTask_;
    std::string held_;  // the held notices not seen yet
    NoticeKind heldKind_ = NoticeKind::success;
};

}  // namespace Marrowfen
