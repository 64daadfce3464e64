/*
 * Keeps the files to rename, the rule and the preview rows worked out from both. A change to the
 * list refreshes the preview at once, while a rule change goes through the scheduler first.
 * Applying hands a copy of the preview to the file work queue, and the completion step records the
 * moves for undo and puts the new paths in the list. The last moves tie the model to the undo
 * history: they tell whether the newest entry is this rename, and which old paths to put back
 * after an undo.
 */
#include "Marrowfen/RenameModel.h"

#include "Marrowfen/AppModel.h"
#include "MarrowfenKit/FileOpError.h"
#include "Platform/FileSystem.h"
#include "Platform/Unicode.h"

#include <map>
#include <variant>

namespace Marrowfen {

using MarrowfenKit::FileChange;
using MarrowfenKit::Move;
using MarrowfenKit::RenameRule;
using Platform::FileURL;

namespace {
constexpr Duration previewDelay{120};
}

RenameModel::RenameModel(AppModel& owner, Scheduler& scheduler)
    : exists([](const FileURL& url) { return Platform::FileSystem::exists(url); }),
      isDirectory([](const FileURL& url) { return Platform::FileSystem::isDirectory(url); }),
      owner_(owner),
      scheduler_(scheduler),
      seenRule_(rule.get()),
      context_(std::make_unique<QObject>()) {
    // A rule that differs from the previous one, assigned whole or edited in
    // place, runs the rule-change step; an equal one does nothing.
    ruleWatch_ = rule.observe([this](const RenameRule& now) {
        if (now == seenRule_) return;
        // Stored before the call, so a notification with the same rule that arrives during it
        // stops at the comparison above.
        seenRule_ = now;
        ruleChanged();
    });
}

RenameModel::~RenameModel() = default;

void RenameModel::ruleChanged() {
    // Only the preview waits for the delay; the configuration takes the rule at once.
    previewTask_ = scheduler_.after(previewDelay, [this] { refreshPreview(); });
    owner_.config.modify([&](MarrowfenKit::MarrowfenConfig& config) { config.lastRule = rule.get(); });
}

void RenameModel::refreshPreview() {
    preview.set(MarrowfenKit::RenameEngine::preview(urls.get(), rule.get(), exists, isDirectory));
}

void RenameModel::add(const std::vector<FileURL>& newURLs) {
    std::set<std::string> listed;
    for (const auto& url : urls.get()) listed.insert(url.path());
    std::vector<FileURL> kept;
    for (const auto& url : newURLs) {
        // A file that was listed before the call keeps its place and is not added again.
        if (listed.count(url.path()) == 0) kept.push_back(url);
    }
    urls.modify([&](std::vector<FileURL>& list) { list.insert(list.end(), kept.begin(), kept.end()); });
    refreshPreview();
}

// The ids are zero-based positions in the current list. Removing {1} from a, b, c leaves a, c, and
// c now has id 1, so ids taken before the call no longer fit.
void RenameModel::remove(const std::set<std::int64_t>& ids) {
    std::vector<FileURL> kept;
    const auto& list = urls.get();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (ids.count(static_cast<std::int64_t>(i)) == 0) kept.push_back(list[i]);
    }
    urls.set(std::move(kept));
    refreshPreview();
}

void RenameModel::apply() {
    if (owner_.fileWorkRunning.get()) return;
    using Outcome = std::variant<std::vector<Move>, std::string>;
    owner_.fileWork.enqueue(
        context_.get(),
        [snapshot = preview.get()]() -> Outcome {
            try {
                return MarrowfenKit::RenameEngine::apply(snapshot);
            } catch (const MarrowfenKit::FileOpError& error) {
                return error.errorDescription();
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
        },
        [this](Outcome outcome) {
            if (auto* failure = std::get_if<std::string>(&outcome)) {
                message.set(*failure);
                refreshPreview();
                return;
            }
            auto& moves = std::get<std::vector<Move>>(outcome);
            // With nothing moved, the previous moves, the message and the undo history stay as
            // they are.
            if (moves.empty()) return;
            const std::size_t n = moves.size();
            lastMoves.set(moves);
            owner_.record(n == 1 ? "Rename 1 Item" : "Rename " + std::to_string(n) + " Items", FileChange::renamed(moves));
            std::map<std::string, FileURL> newByOld;
            for (const auto& move : moves) newByOld.emplace(move.from.path(), move.to);  // the first one wins
            std::vector<FileURL> renamed = urls.get();
            // Each file is looked up once by its old path, so a swap works: with a to b and b to
            // a, the list a, b becomes b, a and isn't mapped twice.
            for (auto& url : renamed) {
                if (auto found = newByOld.find(url.path()); found != newByOld.end()) url = found->second;
            }
            urls.set(std::move(renamed));
            message.set(n == 1 ? std::string("Renamed 1 item.") : "Renamed " + std::to_string(n) + " items.");
            refreshPreview();
        });
}

bool RenameModel::canUndo() const {
    if (lastMoves.get().empty()) return false;
    const auto newest = owner_.undo.get().last();
    // Any newer entry with a different change makes this false, even though the last moves are
    // still kept.
    return newest && newest->change == FileChange::renamed(lastMoves.get());
}

void RenameModel::syncAfterUndo() {
    const auto& moves = lastMoves.get();
    // The first move stands for the whole batch: if its new path is gone from disk, the rename
    // counts as undone.
    if (!moves.empty() && !Platform::FileSystem::exists(moves.front().to)) {
        std::map<std::string, FileURL> oldByNew;
        for (const auto& move : moves) oldByNew.emplace(move.to.path(), move.from);  // the first one wins
        std::vector<FileURL> restored = urls.get();
        for (auto& url : restored) {
            if (auto found = oldByNew.find(url.path()); found != oldByNew.end()) url = found->second;
        }
        urls.set(std::move(restored));
        // Clearing the moves makes canUndo() false and keeps a second call from mapping the list
        // again.
        lastMoves.set({});
        message.set(std::string("Put the old names back."));
    }
    refreshPreview();
}

// Compares names without their folders. Equal names give false both ways, as a sort predicate
// must.
bool RenameModel::sortedByName(const FileURL& a, const FileURL& b) {
    return Platform::Unicode::standardCompare(a.lastPathComponent(), b.lastPathComponent()) < 0;
}

}  // namespace Marrowfen
