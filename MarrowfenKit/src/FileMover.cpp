#include "MarrowfenKit/FileMover.h"

#include "ItemChecks.h"
#include "MarrowfenKit/FileOpError.h"
#include "MarrowfenKit/UniqueName.h"
#include "Platform/FileSystem.h"
#include "Platform/Seams.h"

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <unordered_map>

namespace MarrowfenKit::FileMover {

namespace fs = Platform::FileSystem;
using Platform::FileURL;

namespace {

// Moves `item` to `target` as the platform's move does (a rename, or across
// file systems a complete copy and then the source removed). Returns false,
// having changed nothing, when something holds the name (a dangling link, or
// an item that appeared since the test), so that the next name is tried. Any
// other failure is thrown: an EEXIST from below the item (a file system that
// folds case refusing "a" beside "A") or an ENOTEMPTY from removing the
// source would otherwise send the search on and copy the item again and
// again.
bool moveTo(const FileURL& item, const FileURL& target, fs::CopyRun& run) {
    try {
        fs::renameNoReplace(item, target);
        return true;
    } catch (const std::system_error& e) {
        const int error = e.code().value();
        if (error == EEXIST || error == ENOTEMPTY) return false;
        if (error != EXDEV) throw;
    }
    fs::CopiedItems copied;
    try {
        copied = fs::copyItem(item, target, run);  // removes its partial copy itself when it fails
    } catch (const std::system_error& e) {
        if (e.code().value() == EEXIST && fs::existsNoFollow(target)) return false;
        throw;
    }
    // Only what the copy read goes: whatever another program saves into
    // the source meanwhile stays there, and the complete copy is kept.
    fs::removeCopied(item, copied);
    return true;
}

// Chooses free names in one folder for one batch. Numbers already found
// taken for a name are not tried again, so a batch of many items that share
// one name stays linear instead of testing 2, 3, ... anew for each item.
class FreeNames {
public:
    FreeNames(FileURL folder, fs::CopyRun& run) : folder_(std::move(folder)), run_(run) {}

    // Moves `item` (called `name`) to the first free name, retrying with the
    // next number when something appears there first. Returns the target.
    FileURL moveIn(const FileURL& item, const std::string& name, ItemKind kind) {
        FileURL target = folder_.appending(name);
        unsigned long long& next = nextNumber_[(kind == ItemKind::folder ? "d" : "f") + name];
        if (next == 0) next = 2;
        bool plain = true;
        while (true) {
            if (!plain) target = folder_.appending(UniqueName::numberedName(name, kind, next++));
            if (!fs::exists(target) && moveTo(item, target, run_)) return target;
            plain = false;
        }
    }

private:
    FileURL folder_;
    fs::CopyRun& run_;
    std::unordered_map<std::string, unsigned long long> nextNumber_;
};

// Records the moves about to be put back, so that a kill half-way leaves
// the next start a journal to finish putting them back from.
void journalMovesBack(WorkJournal& journal, const std::vector<Move>& done) {
    std::vector<JournaledMove> moves;
    moves.reserve(done.size());
    for (const auto& move : done) {
        if (auto item = fs::trace(move.to)) moves.push_back({move.from, move.to, *item});
    }
    try {
        journal.beginMovesBack(std::move(moves));
    } catch (const std::system_error&) {
        // Putting the items back matters more than recording it.
    }
}

}  // namespace

std::vector<Move> move(const std::vector<FileURL>& items, const FileURL& folder, const JournalFolder& journals) {
    const FileURL destination = ItemChecks::checkItemsInto(items, folder);

    const FileURL folderLocation = folder.standardized();
    // Written only when an item has to be copied across volumes.
    WorkJournal journal(journals);
    fs::CopyRun run = journal.copyRun();
    FreeNames names(folderLocation, run);
    std::vector<Move> done;
    done.reserve(items.size());
    for (const FileURL& item : items) {
        const FileURL location = item.standardized();
        if (location.deletingLastPathComponent().resolvingSymlinks().path() == destination.path()) continue;
        const ItemKind kind = itemKind(fs::isDirectory(location));
        try {
            FileURL target = names.moveIn(location, location.lastPathComponent(), kind);
            done.emplace_back(location, std::move(target));
        } catch (const std::exception&) {
            // An item that vanished since the checks (another program, or an
            // earlier item of the batch that held it) is reported as such.
            const bool vanished = !fs::existsNoFollow(location);
            journalMovesBack(journal, done);
            std::uint64_t putBack = 0;
            for (auto it = done.rbegin(); it != done.rend(); ++it) {
                try {
                    fs::moveItem(it->to, it->from, run);
                    Platform::Seams::reach(Platform::Seams::Step::movedBack, putBack++);
                } catch (const std::system_error&) {
                    // Put back as much as possible; the first error is the one reported.
                }
            }
            if (vanished) throw FileOpError::missing(item.path());
            throw;
        }
    }
    return done;
}

}  // namespace MarrowfenKit::FileMover
