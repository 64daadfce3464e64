#pragma once
// The undo history of the file changes the system made itself: files it
// created, items it moved, renamed or unblocked. It lives in memory only and
// keeps at most `limit` entries, dropping the oldest first.
//
// Nothing here throws: undo returns what it could not put back as texts.

#include "MarrowfenKit/Move.h"
#include "MarrowfenKit/Quarantine.h"
#include "MarrowfenKit/WorkJournal.h"
#include "Platform/FileSystem.h"
#include "Platform/FileURL.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace MarrowfenKit {

// One recorded change, with the items it concerns.
class FileChange {
public:
    enum class Case { created, moved, renamed, unquarantined };

    // Items the system created: new files, copies, zip archives.
    static FileChange created(std::vector<Platform::FileURL> urls);
    // The same, with each item's identity as it was made (nullopt where it
    // is not known; `identities` holds one per URL or none), by which undo
    // finds an item the user renamed in its folder since.
    static FileChange created(std::vector<Platform::FileURL> urls,
                              std::vector<std::optional<Platform::FileSystem::ItemIdentity>> identities);
    // The identities of the created items, as they were made.
    static std::vector<std::optional<Platform::FileSystem::ItemIdentity>> identitiesOf(
        const std::vector<Platform::FileURL>& urls);
    // Items moved into a folder.
    static FileChange moved(std::vector<Move> moves);
    // Items whose names changed, from the old to the new location.
    static FileChange renamed(std::vector<Move> moves);
    // Items whose quarantine attribute was removed.
    static FileChange unquarantined(std::vector<QuarantineRecord> records);

    Case changeCase() const { return case_; }
    const std::vector<Platform::FileURL>& urls() const { return urls_; }  // created
    // created: one per URL, or empty when none were known.
    const std::vector<std::optional<Platform::FileSystem::ItemIdentity>>& identities() const { return identities_; }
    const std::vector<Move>& moves() const { return moves_; }                  // moved, renamed
    const std::vector<QuarantineRecord>& records() const { return records_; }  // unquarantined

    // The same case and equal lists; the identities are bookkeeping and not
    // compared.
    friend bool operator==(const FileChange& a, const FileChange& b) {
        return a.case_ == b.case_ && a.urls_ == b.urls_ && a.moves_ == b.moves_ && a.records_ == b.records_;
    }

private:
    FileChange(Case c, std::vector<Platform::FileURL> urls, std::vector<Move> moves,
               std::vector<QuarantineRecord> records)
        : case_(c), urls_(std::move(urls)), moves_(std::move(moves)), records_(std::move(records)) {}
    Case case_;
    std::vector<Platform::FileURL> urls_;
    std::vector<Move> moves_;
    std::vector<QuarantineRecord> records_;
    std::vector<std::optional<Platform::FileSystem::ItemIdentity>> identities_;
};

// One entry of the history.
struct UndoEntry {
    std::string id;     // a new UUID for every entry
    std::string title;  // shown after "Undo "
    FileChange change;
    std::chrono::system_clock::time_point date;  // when the change was recorded

    UndoEntry(std::string title, FileChange change, std::chrono::system_clock::time_point date);
    friend bool operator==(const UndoEntry&, const UndoEntry&) = default;
};

struct UndoLog {
    // Moves one item to the Trash; throws (with a readable description) when it cannot.
    using Trash = std::function<void(const Platform::FileURL&)>;

    std::vector<UndoEntry> entries;  // oldest first
    int limit = 50;                  // the most entries kept

    // Appends an entry dated now, then drops the oldest entries beyond the limit.
    void record(std::string title, FileChange change);
    // The newest entry, if any.
    std::optional<UndoEntry> last() const;
    // Removes and returns the newest entry; nothing when the log is empty.
    std::optional<UndoEntry> popLast();

    // Reverses a change on disk and returns one problem text per thing it
    // could not put back, in the order met (moves newest first). Never
    // throws and never replaces an existing item. Created items go to
    // `trash`, each found by its identity where it is known: under its
    // current name when it was renamed in its folder since (a file named
    // right after New File). A rename is undone as one batch, all or nothing. Renames and
    // moves across volumes are journaled in `journals` (WorkJournal), so a
    // kill half-way leaves nothing under a hidden name for good.
    static std::vector<std::string> undo(const FileChange& change, const Trash& trash,
                                         const JournalFolder& journals = {});
    // Whether `problems`, as undo returned them for `change`, mean that none
    // of it was put back (a problem for every part of a change that has
    // parts).
    static bool nothingUndone(const FileChange& change, const std::vector<std::string>& problems);
};

}  // namespace MarrowfenKit
