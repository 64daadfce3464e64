#pragma once
// The model of the batch-rename window: the files, the rule being edited,
// the live preview, and what is needed to report and undo the last rename.
// One instance lives in its AppModel (AppModel::rename) for the model's
// life, over the parts of it that it uses: the settings, the file-work
// queue, the undo history and the journal folder. UI thread only.
//
// The observed members store an equal value silently. A rule that differs
// from the previous one (a whole new rule, or a field edited in place)
// cancels the waiting preview refresh, schedules a new one 0.12 s later and
// writes the rule into the settings (`lastRule`). After every finished undo
// (the history's observeUndone) the model runs syncAfterUndo().
//
// Nothing here touches the disk on the UI thread: the preview's per-row
// checks and the existence check after an undo run as jobs on the
// executor. Each refresh is a job with its own id; only the newest job's
// result is stored, so a result that arrives after a newer refresh began
// (a slow or hung mount answering late) is dropped.

#include "Marrowfen/Desktop/Scheduler.h"
#include "Marrowfen/base/Observable.h"
#include "Marrowfen/model/UndoHistory.h"
#include "Marrowfen/work/FileWork.h"
#include "MarrowfenKit/MarrowfenConfig.h"
#include "MarrowfenKit/Move.h"
#include "MarrowfenKit/RenameEngine.h"
#include "MarrowfenKit/RenameRule.h"
#include "MarrowfenKit/WorkJournal.h"
#include "Platform/FileURL.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Marrowfen {

class Executor;
class FinderBridge;

class RenameModel {
public:
    // `settings` take the rule; the renames run on `fileWork`, journaled in
    // `journals`, and are recorded in `undo`; the preview's checks of the
    // disk run on `executor`.
    RenameModel(Observable<MarrowfenKit::MarrowfenConfig>& settings, FileWork& fileWork, UndoHistory& undo,
                MarrowfenKit::JournalFolder journals, Scheduler& scheduler, Executor& executor);
    ~RenameModel();
    RenameModel(const RenameModel&) = delete;
    RenameModel& operator=(const RenameModel&) = delete;

    // How long after a rule change the preview follows.
    static constexpr Duration previewDelay{120};

    // The files in the window, in display order; a row's id is its position.
    Observable<std::vector<Platform::FileURL>> urls;
    Observable<MarrowfenKit::RenameRule> rule;
    Observable<MarrowfenKit::RenamePreview> preview;
    // The renames of the last successful apply; empty when there is nothing
    // of this window to undo.
    Observable<std::vector<MarrowfenKit::Move>> lastMoves;
    // The footer's one-line report.
    Observable<std::optional<std::string>> message;

    // Tests handed to the preview; settable so the model can run without a
    // disk. `sameItem` tells a change of letter case from a clash with
    // another item that differs only in case. They run on a worker thread.
    std::function<bool(const Platform::FileURL&)> exists;
    std::function<bool(const Platform::FileURL&)> isDirectory;
    std::function<bool(const Platform::FileURL&, const Platform::FileURL&)> sameItem;

    // Starts computing the preview of `urls` under `rule` off the UI
    // thread; `preview` takes it when it comes back, unless a newer refresh
    // has started by then.
    void refreshPreview();
    // Whether a refresh started and its result has not come back yet.
    bool isPreviewComputing() const { return previewComputing_; }
    // Appends, in order, the URLs whose standardized paths are neither listed
    // nor repeated earlier in `newURLs`; refreshes once.
    void add(const std::vector<Platform::FileURL>& newURLs);
    // Asks the file manager for its selection and adds it, unsorted, when
    // the answer comes (to this model, whatever window asked).
    void addFinderSelection(FinderBridge& finder);
    // Removes the rows with these ids (positions); others are ignored.
    void remove(const std::set<std::int64_t>& ids);
    // Renames exactly the rows previewed now, on the file-work queue; on
    // success records the undo entry ("Rename 1 Item" / "Rename <n> Items"),
    // lists the new names and says "Renamed 1 item." / "Renamed <n>
    // items."; on refusal or failure shows the error's text and refreshes.
    // Nothing happens while file work runs.
    void apply();
    // Whether the window's last rename is the newest undo entry.
    bool canUndo() const;
    // After any undo: when the last rename's undo entry has left the log and
    // its first renamed item is gone from its new path (checked off the UI
    // thread), lists the old names again, forgets the rename and says "Put
    // the old names back."; refreshes the preview in every case.
    void syncAfterUndo();

    // The order files are loaded in: a before b when a's name comes first by
    // the platform's file-name comparison. Use with a stable sort.
    static bool sortedByName(const Platform::FileURL& a, const Platform::FileURL& b);

    // Whether a delayed preview refresh is waiting.
    bool isRefreshPending() const { return previewTask_.isPending(); }

private:
    void ruleChanged();
    void renamed(std::vector<MarrowfenKit::Move> moves);
    void putOldNamesBack();

    Observable<MarrowfenKit::MarrowfenConfig>& settings_;
    FileWork& fileWork_;
    UndoHistory& undo_;
    const MarrowfenKit::JournalFolder journals_;
    Scheduler& scheduler_;
    Executor& executor_;
    MarrowfenKit::RenameRule seenRule_;
    Subscription ruleWatch_;
    Subscription undoWatch_;
    ScheduledTask previewTask_;
    std::uint64_t previewJob_ = 0;  // the newest refresh's id
    bool previewComputing_ = false;
    std::string lastEntryId_;           // the undo entry of lastMoves
    std::unique_ptr<QObject> context_;  // receives file-work results and answers while the model lives
};

}  // namespace Marrowfen
