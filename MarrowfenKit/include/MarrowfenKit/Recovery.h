#pragma once
// What a start does with the journals of work that a killed process left
// behind (WorkJournal.h), so that no item stays under a hidden name and no
// hidden copy stays in a folder the user sees, and the user is told what
// was done and what is left.
//
// A journal that a living process holds belongs to work still going on
// (another running copy of the program) and is not touched. Of the others:
// - a batch rename is made whole or undone, so that every item has its old
//   name or its new one: finished when every item had reached its staging
//   name or its new name and nothing takes a new name meanwhile; undone
//   otherwise, and always when the batch was being put back. An item whose
//   names are all taken by something new gets the next free variant of its
//   old name (UniqueName).
// - a move that was being put back is put back: every item still where
//   the move put it goes back to where it was.
// - the hidden staging items of copies and zips are removed.
// Each item is found by its identity (device and inode) and, when a volume
// came back under another device number, by its inode, kind and size under
// one of its journaled names; under its staging name (ours by its form and
// place), by its kind and size. An item found under none of its names is
// never counted as done: it is reported as left, and so is an item that
// stays hidden. A journal stays while any of its items is left, so that the
// next start tries again (a drive that is not plugged in yet). A batch
// rename has as many items as its journal's first line says: those whose
// entries a damaged journal lost are never counted as done, and what is
// still hidden of them is named.
//
// A journal that cannot be read whole (cut short, overwritten, not a file)
// is kept aside as "<name>.unreadable" beside itself (never replacing an
// earlier one), every entry that can be read is recovered, and the user is
// told where the kept copy is and which hidden names may still hold items.
//
// Journals are looked for wherever JournalFolder::searched() says they may
// be: the journal folder, the folders where earlier versions kept them, and
// the folders beside the work that journals went to when the journal
// folder could not be written.
//
// Each outcome goes to standard error and, in a recovery run by the
// file-manager host, leaves a notice in the journal folder, so that it
// reaches the application, which takes the notices (and tells its own
// recovery's outcome itself).
//
// Errors: nothing throws; what could not be done is in the report.

#include "MarrowfenKit/WorkJournal.h"
#include "Platform/FileURL.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace MarrowfenKit::Recovery {

// What one recovery found and did.
struct Report {
    enum class End {
        finished,  // every item under its new name
        undone,    // every item under its old name (or, in `problems`, a free variant)
        partly,    // some items are left, or some finished and some undone
    };
    // An item that is under none of its real names after the recovery.
    struct Left {
        enum class Why {
            hidden,      // still under its hidden staging name `at`
            notFound,    // under none of its journaled names
            notPutBack,  // a moved item still where the move put it (`at`): it could not go back
        };
        Platform::FileURL item;  // its old name
        Why why;
        Platform::FileURL at;
    };
    // One batch rename, or one move being put back.
    struct Batch {
        enum class Work { rename, moveBack };
        Work work = Work::rename;
        End end = End::undone;
        // How many items the work has: for a batch rename as its journal's
        // first line says, also when some of its entries could not be read.
        std::size_t items = 0;
        std::size_t finished = 0;  // items under their new names
        std::size_t undone = 0;    // items under their old names (a move: back where they were)
        // Items under a name of neither kind: "“a” is now “b”."
        std::vector<std::string> problems;
        // Items left; while there are any the journal stays for the next start.
        std::vector<Left> left;
        // Items whose entries could not be read from a damaged journal:
        // nothing is known of where they are, so none counts as done.
        std::size_t unrecorded = 0;
        // False when a damaged journal does not say how many items the work
        // has: `items` is then only as many as are known.
        bool countKnown = true;
        // A batch rename's hidden items whose entries could not be read,
        // found by their names (`hiddenPrefix` and an index) in the folders
        // its readable entries name (`searched`). They stay where they are:
        // without the entry nothing tells their old or new name.
        std::string hiddenPrefix;
        std::vector<Platform::FileURL> searched;
        std::vector<Platform::FileURL> hidden;
    };
    // A journal that could not be read whole.
    struct SetAside {
        Platform::FileURL journal;                // where it was
        std::optional<Platform::FileURL> keptAs;  // its copy; nullopt when none could be made
        std::string keepError;                    // why no copy could be made
        bool entriesRead = false;                 // whether any of its entries could be read
        // The beginning of the hidden names of its batch renames
        // (".marrowfen-<token>-"), when its name or its entries tell it.
        // The hidden items found under such names are in its batch's report.
        std::string hiddenPrefix;
    };
    std::vector<Batch> renames;
    std::vector<Batch> movesBack;
    std::vector<SetAside> setAside;
    std::size_t stagingRemoved = 0;  // hidden copies and temporary folders removed
};

// Whether run() leaves a notice file of each outcome for the application
// to take, or only returns the report.
enum class Notices { left, returned };

// Recovers every abandoned journal of `folder` (nothing without a folder),
// then tidies what held them (JournalFolder::tidy).
Report run(const JournalFolder& folder, Notices notices = Notices::left);

// The notice texts of outcomes: "the rename was finished." or "undone."
// only when every item of the work is known to be so; otherwise what was
// finished, undone and left, with the names left, and for entries that
// could not be read the hidden names found and where.
std::string noticeText(const Report::Batch& batch);
std::string noticeText(const Report::SetAside& setAside);

// One outcome told: its text, and whether every item of the work is under
// a real name of its own (finished or undone) or something is left (items
// not put back or not found, a record that could not be read whole).
struct Notice {
    enum class Tells { allInPlace, somethingLeft };
    std::string text;
    Tells tells = Tells::somethingLeft;
    bool operator==(const Notice&) const = default;
};
Notice notice(const Report::Batch& batch);
Notice notice(const Report::SetAside& setAside);
// The notices of every outcome in `report`: its rename batches, then its
// moves put back, then its journals kept aside.
std::vector<Notice> notices(const Report& report);

// The notices left in `folder` and its former folders (by another
// process), oldest first in each; each is removed as it is taken, so each
// is shown once. A notice left by an earlier version, which did not record
// what it tells, counts as telling of something left.
std::vector<Notice> takeNotices(const JournalFolder& folder);

}  // namespace MarrowfenKit::Recovery
