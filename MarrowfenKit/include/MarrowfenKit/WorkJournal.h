#pragma once
// Journals of file work in progress, so that work a killed process leaves
// half done is finished or undone at the next start (Recovery.h).
//
// A job that can leave the user's items under names only it knows writes a
// small journal into the journal folder (a folder of the program's own,
// JournalFolder) before its first change there, and removes it when it
// ends. The journal is written atomically and held locked
// (Platform::LockedFile) for as long as its job runs, so that the journal
// of a job another running copy of the program is carrying out is never
// taken for an abandoned one.
//
// What a journal holds:
// - a batch rename: every item's old name, staging name and new name, with
//   the item's identity (device and inode), kind and size so that it can be
//   found under any of the three, also on a volume that came back under
//   another device number, and whether the batch was being put back;
// - a move being put back: every moved item's old and new place, with the
//   item's trace at the new place;
// - copies: the folders the job writes hidden staging copies into, with
//   the prefix of those names (which carries the job's token).
//
// The journal is text of one JSON object per line: a first line with the
// format and whether the work was being put back, a line per entry, and a
// last line with the number of entries. A journal that is damaged (cut
// short, overwritten in part, an entry of the wrong shape) is read entry by
// entry: every entry that is whole and checks out is recovered. A path is
// taken from a journal only in its own form: absolute, without "..", and a
// staging name only of the form this program gives, in the item's folder.
// Journals of the earlier form (one JSON document) are still read.
//
// Errors: writing a journal throws the platform's std::system_error, before
// the change it was to cover; removing one never fails.

#include "Platform/FileSystem.h"
#include "Platform/FileURL.h"
#include "Platform/LockedFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenKit {

// Where journals are kept, and where a start looks for those a killed
// process left. Work given none keeps no journal: what a kill leaves of it
// is found by nobody.
//
// A journal goes into folder(). When it cannot be written there (that
// volume is full, or read-only), it goes beside the work instead: into
// ".marrowfen-journals", a private folder of ours in the folder the job
// writes into, on the volume the job writes to, which has room for it when
// it has room for the work. Notes naming that folder lead the next start to
// it: one in the session's notes folder (in the runtime folder, which every
// boot empties) and one in the first of the lasting notes folders that
// takes it, so that a start after a power cut finds it too. Where no
// lasting note can be written, a journal beside the work is found only
// until the next boot. A job that can write its journal in neither place
// does not start, and its error names the folder of the work it could not
// write in.
class JournalFolder {
public:
    // The name of the private folder beside the work.
    static constexpr std::string_view besideWorkName = ".marrowfen-journals";

    JournalFolder() = default;
    // Journals written into `folder`; `formerFolders` are only searched;
    // without notes folders a journal beside the work is found by no start.
    explicit JournalFolder(Platform::FileURL folder, std::vector<Platform::FileURL> formerFolders = {},
                           std::optional<Platform::FileURL> sessionNotesFolder = std::nullopt,
                           std::vector<Platform::FileURL> lastingNotesFolders = {})
        : folder_(std::move(folder)),
          formerFolders_(std::move(formerFolders)),
          sessionNotesFolder_(std::move(sessionNotesFolder)),
          lastingNotesFolders_(std::move(lastingNotesFolders)) {}
    // The current user's: "marrowfen/Journals" in the state folder
    // (Platform::UserFolders::state()); the session's notes in
    // "marrowfen/Journals elsewhere" in the runtime folder, the lasting ones
    // in "Journals elsewhere" in the settings folder, else in
    // "marrowfen/Journals elsewhere" in the cache folder; and, searched only,
    // "Journals" in the settings folder, where earlier versions kept them.
    static JournalFolder standard();
    // The same for a user whose home folder is `home` and whose session sets
    // none of the XDG folders, without notes (a test home).
    static JournalFolder standard(const Platform::FileURL& home);

    const std::optional<Platform::FileURL>& folder() const { return folder_; }
    const std::vector<Platform::FileURL>& formerFolders() const { return formerFolders_; }
    const std::optional<Platform::FileURL>& sessionNotesFolder() const { return sessionNotesFolder_; }
    const std::vector<Platform::FileURL>& lastingNotesFolders() const { return lastingNotesFolders_; }
    // The session's notes folder, then the lasting ones.
    std::vector<Platform::FileURL> notesFolders() const;

    // Every folder that may hold journals: folder(), the former folders,
    // and each folder beside the work that a note names. A note counts only
    // in a private folder of ours, as a file (not a link), and only when it
    // names, by an absolute path without links, a private folder of ours
    // called besideWorkName; any other is ignored. Nothing without a folder.
    std::vector<Platform::FileURL> searched() const;
    // Once the journals were recovered: forgets the notes of folders beside
    // the work that hold no journal any more and removes those folders, and
    // the former folders, when they are empty. Errors are ignored.
    void tidy() const;

private:
    std::optional<Platform::FileURL> folder_;
    std::vector<Platform::FileURL> formerFolders_;
    std::optional<Platform::FileURL> sessionNotesFolder_;
    std::vector<Platform::FileURL> lastingNotesFolders_;
};

// One item of a batch rename as its journal records it.
struct JournaledRename {
    Platform::FileURL from;     // its old name
    Platform::FileURL staging;  // its temporary name during the batch
    Platform::FileURL to;       // its new name
    Platform::FileSystem::ItemIdentity identity;
    // Its kind and size (Platform::FileSystem::ItemTrace); journals of the
    // earlier form lack them.
    std::optional<Platform::FileSystem::ItemType> type = std::nullopt;
    std::optional<std::uint64_t> size = std::nullopt;

    friend bool operator==(const JournaledRename&, const JournaledRename&) = default;
};

// One item of a move that is being put back.
struct JournaledMove {
    Platform::FileURL from;                // where it was, and goes back to
    Platform::FileURL to;                  // where the move put it
    Platform::FileSystem::ItemTrace item;  // the item at `to`

    friend bool operator==(const JournaledMove&, const JournaledMove&) = default;
};

// Hidden items a job may leave in a folder: those whose names begin with
// `prefix`.
struct JournaledStaging {
    Platform::FileURL folder;
    std::string prefix;

    friend bool operator==(const JournaledStaging&, const JournaledStaging&) = default;
};

// What one journal holds.
struct JournalContents {
    std::vector<JournaledRename> renames;
    bool rollingBack = false;
    std::vector<JournaledStaging> staging;
    std::vector<JournaledMove> movesBack;
    // How many items the batch rename has (a damaged journal may hold the
    // entries of fewer); nullopt when the journal does not say.
    std::optional<std::uint64_t> batchSize;

    bool empty() const { return renames.empty() && staging.empty() && movesBack.empty(); }
    friend bool operator==(const JournalContents&, const JournalContents&) = default;
};

// The journal's text (paths as file URLs so that names that are not UTF-8
// keep their bytes).
std::string encodeJournal(const JournalContents& contents);

// What was read from a journal's text: `whole` when it is a journal exactly
// as written; `damaged` when anything in it could not be read, and then
// `contents` holds every entry that could.
struct JournalReading {
    enum class Completeness { whole, damaged };
    JournalContents contents;
    Completeness completeness = Completeness::damaged;
};
JournalReading decodeJournal(std::string_view text);

// Whether `name` is a staging name a batch rename gives:
// ".marrowfen-<8 hexadecimal digits>-<index>".
bool isRenameStagingName(std::string_view name);
// Whether `prefix` is a prefix of hidden items a job gives:
// ".marrowfen-<kind>-<8 hexadecimal digits>", maybe followed by "-".
bool isStagingPrefix(std::string_view prefix);

// The journal of one job. Nothing is written until the job asks for its
// first entry; the journal is removed when this object goes, unless the job
// kept it.
class WorkJournal {
public:
    // Journal files end in this.
    static constexpr std::string_view fileExtension = ".journal";

    explicit WorkJournal(const JournalFolder& folder);
    ~WorkJournal();
    WorkJournal(const WorkJournal&) = delete;
    WorkJournal& operator=(const WorkJournal&) = delete;

    // Eight upper-case hexadecimal digits, new for every job; it names the
    // job's temporary items.
    const std::string& token() const { return token_; }

    // Records a batch rename, before its first rename.
    void beginRenames(std::vector<JournaledRename> renames);
    // Records that the batch is being put back: a journal found later is
    // then put back too, never finished.
    void rollingBack();
    // The job could not put everything back: the journal stays behind (no
    // longer locked) for the next start to finish the work.
    void keep() { kept_ = true; }
    // Records the moves being put back, before the first goes back, so
    // that the next start puts back what a kill leaves where it was moved;
    // copies back are staged under this journal's names (stagingFor).
    void beginMovesBack(std::vector<JournaledMove> moves);

    // A staging name for a copy to `to`: ".marrowfen-copy-<token>-<k>" in
    // the folder of `to`, whose folder is in the journal before the name is
    // handed out.
    Platform::FileURL stagingFor(const Platform::FileURL& to);
    // A copy run that stages its copies under this journal's names.
    Platform::FileSystem::CopyRun copyRun();
    // The name prefix of a temporary item of kind `kind` ("zip") in
    // `folder`: ".marrowfen-<kind>-<token>", in the journal first.
    std::string temporaryPrefix(const Platform::FileURL& folder, std::string_view kind);

private:
    void addStaging(const Platform::FileURL& folder, std::string prefix);
    void write();
    // Creates the journal beside the work, in the folder the job writes
    // into now; throws naming that folder when it cannot.
    void createBesideWork(std::string_view document, Platform::LockedFile::Durability durability);
    // Removes the journal (and with one beside the work its note, and its
    // folder when empty).
    void remove();

    JournalFolder folder_;
    std::string name_;
    std::string token_;
    JournalContents contents_;
    std::optional<Platform::LockedFile> file_;
    // The private folder beside the work that holds the journal, if it is
    // there.
    std::optional<Platform::FileURL> besideWork_;
    std::size_t stagedCount_ = 0;
    bool kept_ = false;
};

}  // namespace MarrowfenKit
