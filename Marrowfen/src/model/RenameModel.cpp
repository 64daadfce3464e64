/*
 * Keeps the list of files to rename, previews the rule on them, applies it, and follows undo. List
 * and rule changes lead to a preview refresh, which is computed on the executor and published
 * through a context object owned by the model. A rename runs on the shared file work from the
 * published preview; when it succeeds, the list takes the new names and an undo entry is recorded.
 * The moves and the id of that entry are remembered together, so that a later undo can be
 * recognised and the old names put back in the list.
 */
#include "Marrowfen/model/RenameModel.h"

#include "Marrowfen/Desktop/Executor.h"
#include "Marrowfen/Desktop/FinderBridge.h"
#include "Marrowfen/model/RenameTexts.h"
#include "MarrowfenKit/FileOpError.h"
#include "Platform/FileSystem.h"
#include "Platform/Unicode.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace Marrowfen {

using MarrowfenKit::FileChange;
using MarrowfenKit::Move;
using MarrowfenKit::RenameRule;
using Platform::FileURL;

namespace {

// Which name of each move the list shows afterwards.
enum class Shown { newName, oldName };

// Replaces every listed URL that is one side of a move by its other side;
// for a path in several moves the first move wins.
void relist(std::vector<FileURL>& list, const std::vector<Move>& moves, Shown shown) {
    // The map is complete before the list is touched, and each URL is looked up once. Swapped
    // names therefore work: with moves a to b and b to a, the list a, b becomes b, a, and no entry
    // is carried through two moves.
    std::unordered_map<std::string, FileURL> map;
    map.reserve(moves.size());
    for (const auto& move : moves) {
        if (shown == Shown::newName) {
            map.try_emplace(move.from.path(), move.to);
        } else {
            map.try_emplace(move.to.path(), move.from);
        }
    }
    for (auto& url : list) {
        if (auto found = map.find(url.path()); found != map.end()) url = found->second;
    }
}

}  // namespace

RenameModel::RenameModel(Observable<MarrowfenKit::MarrowfenConfig>& settings, FileWork& fileWork, UndoHistory& undo,
                         MarrowfenKit::JournalFolder journals, Scheduler& scheduler, Executor& executor)
    : exists([](const FileURL& url) { return Platform::FileSystem::exists(url); }),
      isDirectory([](const FileURL& url) { return Platform::FileSystem::isDirectory(url); }),
      sameItem([](const FileURL& a, const FileURL& b) { return Platform::FileSystem::isSameItem(a, b); }),
      settings_(settings),
      fileWork_(fileWork),
      undo_(undo),
      journals_(std::move(journals)),
      scheduler_(scheduler),
      executor_(executor),
      seenRule_(rule.get()),
      context_(std::make_unique<QObject>()) {
    // A rule that differs from the previous one, assigned whole or edited in
    // place, runs the rule-change step; an equal one does nothing.
    ruleWatch_ = rule.observe([this](const RenameRule& now) {
        if (now == seenRule_) return;
        // Updated before the step runs, so a further notification with the same rule stops at the
        // comparison above.
        seenRule_ = now;
        ruleChanged();
    });
    undoWatch_ = undo_.observeUndone([this] { syncAfterUndo(); });
}

RenameModel::~RenameModel() = default;

// The rule goes into the settings at once, while the preview waits for a pause: each further
// change within the delay starts the wait again, so a burst of edits leads to one refresh.
void RenameModel::ruleChanged() {
    // Replacing the handle cancels the waiting refresh; the handle dies with
    // the model, so a refresh never runs on a model that is gone.
    previewTask_ = scheduler_.after(previewDelay, [this] { refreshPreview(); });
    settings_.modify([&](MarrowfenKit::MarrowfenConfig& config) { config.lastRule = rule.get(); });
}

void RenameModel::refreshPreview() {
    // Each refresh takes a number, and only the newest may publish. If refresh 5 starts while 4 is
    // still computing, the result of 4 finds previewJob_ at 5 and is dropped, and
    // previewComputing_ stays true until 5 arrives.
    const std::uint64_t job = ++previewJob_;
    previewComputing_ = true;
    runThen(
        executor_, context_.get(),
        [shown = urls.get(), now = rule.get(), exists = exists, isDirectory = isDirectory, sameItem = sameItem] {
            // Works on copies taken when the refresh was asked for, so edits to the list or rule
            // made meanwhile don't reach it.
            return MarrowfenKit::RenameEngine::preview(shown, now, exists, isDirectory, sameItem);
        },
        [this, job](MarrowfenKit::RenamePreview result) {
            if (job != previewJob_) return;  // a newer refresh began meanwhile
            previewComputing_ = false;
            preview.set(std::move(result));
        });
}

// Appends in the order given and skips paths already listed or repeated in the input: adding /a,
// /b, /b to a list that holds /a appends one /b.
void RenameModel::add(const std::vector<FileURL>& newURLs) {
    std::unordered_set<std::string> seen;
    seen.reserve(urls.get().size() + newURLs.size());
    for (const auto& url : urls.get()) seen.insert(url.path());
    std::vector<FileURL> kept;
    for (const auto& url : newURLs) {
        FileURL standard = url.standardized();
        // The insertion fails for a path seen before, which makes one set serve for both kinds of
        // duplicate.
        if (seen.insert(standard.path()).second) kept.push_back(std::move(standard));
    }
    urls.modify([&](std::vector<FileURL>& list) {
        list.insert(list.end(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
    });
    refreshPreview();
}

void RenameModel::addFinderSelection(FinderBridge& finder) {
    finder.finderSelection(context_.get(), [this](std::vector<FileURL> selection) { add(selection); });
}

// The ids are positions in the current list, so they must be taken from it as it stands now: ids 0
// and 2 on four items keep those at 1 and 3. An id past the end matches nothing.
void RenameModel::remove(const std::set<std::int64_t>& ids) {
    std::vector<FileURL> kept;
    const auto& list = urls.get();
    kept.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (ids.count(static_cast<std::int64_t>(i)) == 0) kept.push_back(list[i]);
    }
    urls.set(std::move(kept));
    refreshPreview();
}

void RenameModel::apply() {
    // One piece of file work at a time: a request made while another runs is dropped, not queued.
    if (fileWork_.running.get()) return;
    using Outcome = std::variant<std::vector<Move>, std::string>;
    runThen(
        fileWork_, context_.get(),
        [shown = preview.get(), journals = journals_]() -> Outcome {
            try {
                // The published preview is what gets applied; the rule isn't evaluated again here.
                return MarrowfenKit::RenameEngine::apply(shown, journals);
            } catch (const MarrowfenKit::FileOpError& error) {
                // This handler stands first so that the error's own description is told rather
                // than the general text of an exception. Both handlers turn the failure into a
                // string, which the receiver tells apart from the moves by its type.
                return error.errorDescription();
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
        },
        [this](Outcome outcome) {
            // On failure the list, the remembered moves and the undo history stay as they were;
            // only the message and the preview change.
            if (auto* failure = std::get_if<std::string>(&outcome)) {
                message.set(*failure);
                refreshPreview();
                return;
            }
            renamed(std::get<std::vector<Move>>(std::move(outcome)));
        });
}

void RenameModel::renamed(std::vector<Move> moves) {
    // Without a move there is nothing to undo, so no entry is recorded and the earlier rename
    // stays the remembered one.
    if (moves.empty()) return;
    const auto n = static_cast<std::int64_t>(moves.size());
    lastMoves.set(moves);
    undo_.record(RenameTexts::undoTitle(n), FileChange::renamed(moves));
    // Must follow the recording, because the newest entry is then the one for this rename.
    // syncAfterUndo looks for this id.
    lastEntryId_ = undo_.get().last()->id;

    std::vector<FileURL> list = urls.get();
    relist(list, moves, Shown::newName);
    urls.set(std::move(list));
    message.set(RenameTexts::renamedMessage(n));
    refreshPreview();
}

// True only while the newest undo entry is this model's last rename. A later entry for other work
// makes it false, since undoing the newest would then undo something else.
bool RenameModel::canUndo() const {
    if (lastMoves.get().empty()) return false;
    const auto newest = undo_.get().last();
    return newest && newest->change == FileChange::renamed(lastMoves.get());
}

void RenameModel::syncAfterUndo() {
    const auto& moves = lastMoves.get();
    const auto& entries = undo_.get().entries;
    const bool entryGone = std::none_of(entries.begin(), entries.end(),
                                        [&](const MarrowfenKit::UndoEntry& entry) { return entry.id == lastEntryId_; });
    // While the entry is still in the history, the undo was of something else, and a fresh preview
    // is enough. A missing entry alone isn't taken as proof that the rename was undone: the disk
    // is asked as well.
    if (moves.empty() || !entryGone) {
        refreshPreview();
        return;
    }
    // Whether the first renamed item left its new path is asked off the UI
    // thread; the answer counts only for the rename it was asked about.
    runThen(
        executor_, context_.get(), [to = moves.front().to] { return Platform::FileSystem::exists(to); },
        [this, asked = moves](bool stillThere) {
            if (!stillThere && lastMoves.get() == asked) putOldNamesBack();
            refreshPreview();
        });
}

// The list is mapped back before the moves are cleared, since it needs them. With the moves empty,
// canUndo is false and a later undo only refreshes the preview.
void RenameModel::putOldNamesBack() {
    std::vector<FileURL> list = urls.get();
    relist(list, lastMoves.get(), Shown::oldName);
    urls.set(std::move(list));
    lastMoves.set({});
    lastEntryId_.clear();
    message.set(std::string(RenameTexts::oldNamesBack));
}

// Compares only the last path component, so equal names in different folders count as equivalent.
// The strict comparison returns false for them, as a sort's ordering must.
bool RenameModel::sortedByName(const FileURL& a, const FileURL& b) {
    return Platform::Unicode::standardCompare(a.lastPathComponent(), b.lastPathComponent()) < 0;
}

}  // namespace Marrowfen
