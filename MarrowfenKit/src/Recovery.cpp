#include "MarrowfenKit/Recovery.h"

#include "MarrowfenKit/UniqueName.h"
#include "Platform/DirectoryWalk.h"
#include "Platform/FileSystem.h"
#include "Platform/LockedFile.h"
#include "Platform/Uuid.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>

namespace MarrowfenKit::Recovery {

namespace FileSystem = Platform::FileSystem;
using FileSystem::ItemTrace;
using FileSystem::ItemType;
using Platform::FileURL;

namespace {

constexpr std::string_view noticeExtension = ".notice";
// The name of a notice of an outcome that left every item in place ends in
// this (and so in noticeExtension too).
constexpr std::string_view allInPlaceNoticeExtension = ".in-place.notice";
constexpr std::string_view keptExtension = ".unreadable";
// A journal is a few hundred bytes per item of a batch of at most a few
// thousand.
constexpr std::size_t maxJournalBytes = 64 * 1024 * 1024;
constexpr std::size_t maxNoticeBytes = 1024 * 1024;
// Names listed in one notice; the rest are counted.
constexpr std::size_t namesShown = 10;

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

std::vector<std::string> namesIn(const FileURL& folder, std::string_view extension) {
    std::vector<std::string> names;
    try {
        for (const auto& entry : Platform::listFolder(folder.path())) {
            if (entry.name.front() != '.' && endsWith(entry.name, extension)) names.push_back(entry.name);
        }
    } catch (const std::system_error&) {}
    std::sort(names.begin(), names.end());
    return names;
}

std::string quoted(const std::string& text) {
    return "“" + text + "”";
}

std::string quoted(const FileURL& url) {
    return quoted(url.lastPathComponent());
}

std::string folderOf(const FileURL& url) {
    return quoted(url.deletingLastPathComponent().path());
}

std::string count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool renamed(const FileURL& from, const FileURL& to) {
    try {
        FileSystem::renameNoReplace(from, to);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// Whether what was found has the journaled kind and size (where the
// journal has them; a folder's size says nothing).
bool sameShape(std::optional<ItemType> type, std::optional<std::uint64_t> size, const ItemTrace& found) {
    if (type && found.type != *type) return false;
    if (size && (found.type == ItemType::file || found.type == ItemType::link) && found.size != *size) return false;
    return true;
}

// Whether the item found is the journaled one: the same identity, or on a
// volume that came back under another device number the same inode, kind
// and size.
bool isSameItem(const FileSystem::ItemIdentity& identity, std::optional<ItemType> type,
                std::optional<std::uint64_t> size, const ItemTrace& found) {
    if (found.identity == identity) return true;
    return found.identity.device != identity.device && found.identity.inode == identity.inode &&
           sameShape(type, size, found);
}

// ---- batch renames ----

// Where an item of the batch is now.
enum class Place { old, staging, renamed, gone };

Place placeOf(const JournaledRename& item) {
    // The staging name is ours by its form and place: what is there is the
    // item unless it has another kind or size.
    if (auto found = FileSystem::trace(item.staging)) {
        if (found->identity == item.identity || sameShape(item.type, item.size, *found)) return Place::staging;
    }
    if (auto found = FileSystem::trace(item.from); found && isSameItem(item.identity, item.type, item.size, *found)) {
        return Place::old;
    }
    if (auto found = FileSystem::trace(item.to); found && isSameItem(item.identity, item.type, item.size, *found)) {
        return Place::renamed;
    }
    return Place::gone;
}

// An item's place in its batch, from its staging name.
std::uint64_t indexOf(const std::string& stagingName) {
    std::uint64_t index = 0;
    const std::size_t digits = stagingName.rfind('-') + 1;
    std::from_chars(stagingName.data() + digits, stagingName.data() + stagingName.size(), index);
    return index;
}

std::uint64_t indexOf(const JournaledRename& item) {
    return indexOf(item.staging.lastPathComponent());
}

// The beginning of a batch's hidden names, ".marrowfen-<token>-", from an
// entry's staging name.
std::string hiddenPrefixOf(const JournaledRename& item) {
    const std::string name = item.staging.lastPathComponent();
    return name.substr(0, name.rfind('-') + 1);
}

// The folders the batch's readable entries name, in order.
std::vector<FileURL> foldersOf(const std::vector<JournaledRename>& items) {
    std::set<FileURL> folders;
    for (const auto& item : items) folders.insert(item.staging.deletingLastPathComponent());
    return {folders.begin(), folders.end()};
}

// The hidden items of a batch (names of `prefix` and an index) still in
// `folders`, but not among its readable entries: what a kill left hidden
// of the items whose entries a damaged journal lost.
std::vector<FileURL> hiddenUnrecorded(const std::vector<FileURL>& folders, const std::vector<JournaledRename>& items,
                                      const std::string& prefix) {
    std::set<FileURL> known;
    for (const auto& item : items) known.insert(item.staging);
    std::vector<FileURL> hidden;
    for (const auto& folder : folders) {
        try {
            for (const auto& entry : Platform::listFolder(folder.path())) {
                const FileURL url = folder.appending(entry.name);
                if (entry.name.starts_with(prefix) && isRenameStagingName(entry.name) && !known.count(url)) {
                    hidden.push_back(url);
                }
            }
        } catch (const std::system_error&) {}
    }
    // In the batch's order, as the user would count them.
    std::sort(hidden.begin(), hidden.end(), [](const FileURL& a, const FileURL& b) {
        const auto index = [](const FileURL& url) { return indexOf(url.lastPathComponent()); };
        return std::pair(a.deletingLastPathComponent(), index(a)) < std::pair(b.deletingLastPathComponent(), index(b));
    });
    return hidden;
}

// Whether the batch is to be undone rather than finished. An item still
// under its old name means the first phase was cut off: the batch never
// had every item in hand. So does a hidden item while the batch's last
// item (the last the first phase renames) is nowhere to be found: it is
// under its old name where that cannot be told, or its entry is lost.
bool mustUndo(const JournalContents& contents, const std::vector<Place>& places) {
    if (contents.rollingBack) return true;
    if (std::find(places.begin(), places.end(), Place::old) != places.end()) return true;
    if (std::find(places.begin(), places.end(), Place::staging) == places.end()) return false;
    // Without the batch's size, the last item known stands for it.
    std::uint64_t lastIndex = 0;
    for (const auto& item : contents.renames) lastIndex = std::max(lastIndex, indexOf(item));
    if (contents.batchSize && *contents.batchSize > 0) lastIndex = *contents.batchSize - 1;
    for (std::size_t i = 0; i < contents.renames.size(); ++i) {
        if (indexOf(contents.renames[i]) == lastIndex) return places[i] == Place::gone;
    }
    // Its entry was lost with a damaged part of the journal.
    return true;
}

// Every hidden item to its new name; false when a new name is taken by
// something that is not the batch's (the batch is undone then).
bool finish(const std::vector<JournaledRename>& items, const std::vector<Place>& places) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (places[i] != Place::staging) continue;
        if (!renamed(items[i].staging, items[i].to)) return false;
    }
    return true;
}

// Every item back to its old name: first the renamed ones to their staging
// names, so that an old name another item of the batch holds as its new
// one is free, then every staged one home. An item whose old name is taken
// by something new takes its new name, else the next free variant of its
// old name; each such item is a problem to report, and marked `elsewhere`.
std::vector<std::string> undo(const std::vector<JournaledRename>& items, std::vector<bool>& elsewhere) {
    std::vector<std::string> problems;
    for (const auto& item : items) {
        if (placeOf(item) == Place::renamed) renamed(item.to, item.staging);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        if (placeOf(item) != Place::staging) continue;
        if (renamed(item.staging, item.from)) continue;
        if (renamed(item.staging, item.to)) {
            problems.push_back(quoted(item.from) + " is now " + quoted(item.to) + ".");
            elsewhere[i] = true;
            continue;
        }
        const bool isFolder = FileSystem::isDirectory(item.staging);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const FileURL free = UniqueName::url(item.from.lastPathComponent(), item.from.deletingLastPathComponent(),
                                                 itemKind(isFolder), FileSystem::existsNoFollow);
            if (renamed(item.staging, free)) {
                problems.push_back(quoted(item.from) + " is now " + quoted(free) + ".");
                elsewhere[i] = true;
                break;
            }
        }
    }
    return problems;
}

// Finished or undone only when that is known of every item of the work.
Report::End endOf(const Report::Batch& batch) {
    if (!batch.left.empty() || batch.unrecorded > 0 || !batch.countKnown || (batch.finished > 0 && batch.undone > 0)) {
        return Report::End::partly;
    }
    return batch.finished == batch.items ? Report::End::finished : Report::End::undone;
}

// `markRollingBack` records in the journal that the batch is being undone,
// before the first item goes back.
Report::Batch recoverRenames(const JournalContents& contents, const std::function<void()>& markRollingBack) {
    const auto& items = contents.renames;
    std::vector<Place> places;
    places.reserve(items.size());
    for (const auto& item : items) places.push_back(placeOf(item));

    Report::Batch batch;
    std::vector<bool> elsewhere(items.size(), false);
    bool back = mustUndo(contents, places);
    if (!back && !finish(items, places)) back = true;
    if (back) {
        if (!contents.rollingBack) markRollingBack();
        batch.problems = undo(items, elsewhere);
    }
    // Counted by where each item is now: nothing counts as done that was
    // not found under its old or its new name.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (elsewhere[i]) continue;
        const auto& item = items[i];
        switch (placeOf(item)) {
        case Place::old:
            ++batch.undone;
            break;
        case Place::renamed:
            ++batch.finished;
            break;
        case Place::staging:
            batch.left.push_back({item.from, Report::Left::Why::hidden, item.staging});
            break;
        case Place::gone:
            // Something that is not quite the item holds its hidden name:
            // the user is pointed there rather than told it is gone.
            if (FileSystem::existsNoFollow(item.staging)) {
                batch.left.push_back({item.from, Report::Left::Why::hidden, item.staging});
            } else {
                batch.left.push_back({item.from, Report::Left::Why::notFound, item.to});
            }
            break;
        }
    }
    // The batch's size is its journal's (first line); entries a damaged
    // journal lost count as items too, never as done. Without that line the
    // highest index known gives as many as are known.
    batch.hiddenPrefix = hiddenPrefixOf(items.front());
    batch.searched = foldersOf(items);
    batch.hidden = hiddenUnrecorded(batch.searched, items, batch.hiddenPrefix);
    std::uint64_t size = std::max<std::uint64_t>(contents.batchSize.value_or(0), items.size());
    if (!contents.batchSize) {
        batch.countKnown = false;
        for (const auto& item : items) size = std::max(size, indexOf(item) + 1);
        for (const auto& url : batch.hidden) size = std::max(size, indexOf(url.lastPathComponent()) + 1);
    }
    batch.items = size;
    batch.unrecorded = size - items.size();
    batch.end = endOf(batch);
    return batch;
}

// ---- moves being put back ----

// A copy run whose staging names fall under the journal's own prefix in
// the folder copied into, so that a kill while an item is copied back
// leaves nothing the next start does not remove.
class StagingUnder {
public:
    explicit StagingUnder(std::string prefix) : prefix_(std::move(prefix)) {}
    FileURL operator()(const FileURL& to) {
        return to.deletingLastPathComponent().appending(prefix_ + "back-" + std::to_string(next_++));
    }

private:
    std::string prefix_;
    std::size_t next_ = 0;
};

// When the item at a move's old place is a finished copy back of the moved
// item (found at `atTo`, where the move put it): what of the moved item
// removeCopied is to remove. Never for anything that is not provably such
// a copy: the moved item itself, an item on the same volume (a move back
// there is a rename, never a copy), one of another kind or size, or one
// that differs anywhere in it.
std::optional<FileSystem::CopiedItems> finishedCopyBack(const JournaledMove& move, const ItemTrace& atTo) {
    auto atFrom = FileSystem::trace(move.from);
    if (!atFrom || atFrom->identity == move.item.identity || atFrom->identity.device == atTo.identity.device ||
        atFrom->type != move.item.type || !sameShape(move.item.type, move.item.size, *atFrom)) {
        return std::nullopt;
    }
    try {
        return FileSystem::copiedLike(move.to, move.from);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

Report::Batch recoverMovesBack(const JournalContents& contents, const std::string& token,
                               JournalReading::Completeness completeness) {
    Report::Batch batch;
    batch.work = Report::Batch::Work::moveBack;
    batch.items = contents.movesBack.size();
    // A journal of moves does not say how many it holds: a damaged one may
    // have lost some.
    batch.countKnown = completeness == JournalReading::Completeness::whole;
    // The mover journals the old folders under this prefix before it puts
    // anything back (WorkJournal::beginMovesBack).
    const std::string prefix = ".marrowfen-copy-" + token + "-";
    const bool prefixJournaled =
        !token.empty() && std::any_of(contents.staging.begin(), contents.staging.end(),
                                      [&](const JournaledStaging& entry) { return entry.prefix == prefix; });
    FileSystem::CopyRun run(prefixJournaled ? FileSystem::StagingName(StagingUnder(prefix))
                                            : FileSystem::StagingName());
    for (const auto& move : contents.movesBack) {
        const auto& item = move.item;
        auto atTo = FileSystem::trace(move.to);
        if (atTo && isSameItem(item.identity, item.type, item.size, *atTo)) {
            if (FileSystem::existsNoFollow(move.from)) {
                // A kill between a copy back and the removal of what it
                // copied leaves the item whole in both places: the one at
                // its old place is the copy back when it is of the item's
                // kind and size, on another volume, and the like of all of
                // it; then what the removal would have removed goes.
                if (auto copied = finishedCopyBack(move, *atTo)) {
                    ++batch.undone;
                    try {
                        FileSystem::removeCopied(move.to, *copied);
                    } catch (const std::system_error&) {
                        batch.problems.push_back(quoted(move.from) +
                                                 " was put back; what changed of it since stays in " +
                                                 folderOf(move.to) + ".");
                    }
                    continue;
                }
                batch.problems.push_back(quoted(move.from) + " stays in " + folderOf(move.to) +
                                         ": something new is called " + quoted(move.from) + " in its old folder.");
                continue;
            }
            try {
                FileSystem::moveItem(move.to, move.from, run);
                ++batch.undone;
            } catch (const std::system_error&) {
                batch.left.push_back({move.from, Report::Left::Why::notPutBack, move.to});
            }
            continue;
        }
        // Back already: the same item, or across volumes its copy, which
        // has the item's kind and size.
        auto atFrom = FileSystem::trace(move.from);
        if (atFrom && (atFrom->identity == item.identity || sameShape(item.type, item.size, *atFrom))) {
            ++batch.undone;
            continue;
        }
        batch.left.push_back({move.from, Report::Left::Why::notFound, move.to});
    }
    batch.end =
        batch.left.empty() && batch.problems.empty() && batch.countKnown ? Report::End::undone : Report::End::partly;
    return batch;
}

// ---- staging items ----

std::size_t removeStaging(const JournaledStaging& staging) {
    std::size_t removed = 0;
    std::vector<Platform::FolderEntry> entries;
    try {
        entries = Platform::listFolder(staging.folder.path());
    } catch (const std::system_error&) {
        return 0;
    }
    for (const auto& entry : entries) {
        if (entry.name.compare(0, staging.prefix.size(), staging.prefix) != 0) continue;
        try {
            FileSystem::removeOwnItem(staging.folder.appending(entry.name));
            ++removed;
        } catch (const std::system_error&) {}
    }
    return removed;
}

// ---- damaged journals ----

// The job's token that a journal's name begins with (WorkJournal names its
// journal after the same UUID as the token); empty when the name is not of
// that form.
std::string tokenOf(const std::string& journalName) {
    if (journalName.size() < 8) return {};
    const std::string token = journalName.substr(0, 8);
    const std::string staging = ".marrowfen-" + token + "-0";
    return isRenameStagingName(staging) ? token : std::string();
}

// Keeps a damaged journal aside as "<name>.unreadable" beside it, or the
// next free numbered variant: `keep` makes the item at a candidate and
// throws EEXIST when it is taken.
FileURL keepAside(const FileURL& journal, const std::function<void(const FileURL&)>& keep) {
    const FileURL folder = journal.deletingLastPathComponent();
    const std::string name = journal.lastPathComponent() + std::string(keptExtension);
    for (unsigned long long n = 1;; ++n) {
        const FileURL candidate = folder.appending(n == 1 ? name : UniqueName::numberedName(name, ItemKind::file, n));
        try {
            keep(candidate);
            return candidate;
        } catch (const std::system_error& error) {
            if (error.code().value() != EEXIST || n >= 1000) throw;
        }
    }
}

bool sameBytes(const FileURL& url, const std::string& bytes) {
    try {
        return FileSystem::isRegularFile(url) && !FileSystem::isSymbolicLink(url) &&
               FileSystem::readFile(url, bytes.size()) == bytes;
    } catch (const std::system_error&) {
        return false;
    }
}

// ---- notices ----

// A line on standard error, and with a folder a notice in it.
void leaveNotice(const std::optional<FileURL>& folder, const Notice& notice) {
    // A line in the log too: the notice may be shown by another process,
    // or not at all when none runs.
    std::fprintf(stderr, "marrowfen: %s\n", notice.text.c_str());
    if (!folder) return;
    try {
        FileSystem::createDirectories(*folder, 0700);
    } catch (const std::system_error&) {
        return;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%020lld",
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    const std::string_view extension =
        notice.tells == Notice::Tells::allInPlace ? allInPlaceNoticeExtension : noticeExtension;
    const FileURL url =
        folder->appending(std::string(stamp) + "-" + Platform::newUUIDString().substr(0, 8) + std::string(extension));
    try {
        FileSystem::writeFileAtomically(url, notice.text, 0600);
    } catch (const std::system_error&) {}
}

std::string leftText(const Report::Left& left, Report::Batch::Work work) {
    switch (left.why) {
    case Report::Left::Why::hidden:
        return quoted(left.item) + " is still hidden as " + quoted(left.at) + " in " + folderOf(left.at) + ".";
    case Report::Left::Why::notPutBack:
        return quoted(left.item) + " is still in " + folderOf(left.at) + ".";
    case Report::Left::Why::notFound:
        break;
    }
    if (work == Report::Batch::Work::moveBack) {
        return quoted(left.item) + " wasn't found in " + folderOf(left.item) + " or " + folderOf(left.at) + ".";
    }
    return quoted(left.item) + " wasn't found under its old or new name in " + folderOf(left.item) + ".";
}

template <typename T, typename Text>
std::string listed(const std::vector<T>& items, Text text) {
    std::string out;
    for (std::size_t i = 0; i < items.size() && i < namesShown; ++i) out += " " + text(items[i]);
    if (items.size() > namesShown) out += " And " + std::to_string(items.size() - namesShown) + " more.";
    return out;
}

// The folders `folders` as a notice names them: "“/a”", "“/a” or “/b”".
std::string folderList(const std::vector<FileURL>& folders, const char* joint) {
    std::string text;
    for (const auto& folder : folders) text += (text.empty() ? "" : joint) + quoted(folder.path());
    return text;
}

// What is known of the items whose entries a damaged journal lost: how
// many, and for a batch rename the hidden names found and where; empty
// when none were lost.
std::string unrecordedText(const Report::Batch& batch) {
    if (batch.countKnown && batch.unrecorded == 0) return {};
    if (batch.work == Report::Batch::Work::moveBack) {
        return " Part of its record couldn't be read, so more items may not have been put back.";
    }
    std::string text = batch.countKnown
                           ? " Its record of " + std::to_string(batch.unrecorded) + " of them couldn't be read"
                           : " Part of its record couldn't be read";
    const std::size_t n = batch.hidden.size();
    if (n == 0) return text + "; none of its items is still hidden in " + folderList(batch.searched, " or ") + ".";
    // How many of them are hidden, "1 of those is", "all 3 are", "2 items are".
    if (batch.countKnown && n == batch.unrecorded) {
        text += n == 1 ? "; it is" : "; all " + std::to_string(n) + " are";
    } else if (batch.countKnown) {
        text += "; " + std::to_string(n) + " of those " + (n == 1 ? "is" : "are");
    } else {
        text += "; " + count(n, "item is", "items are");
    }
    text += " still hidden";
    std::set<FileURL> folders;
    for (const auto& url : batch.hidden) folders.insert(url.deletingLastPathComponent());
    const bool oneFolder = folders.size() == 1;
    if (oneFolder) text += " in " + folderOf(batch.hidden.front());
    if (n == 1) return text + " as " + quoted(batch.hidden.front()) + ".";
    text += " under names that begin with " + quoted(batch.hiddenPrefix) + ":";
    for (std::size_t i = 0; i < n && i < namesShown; ++i) {
        text += (i == 0 ? " " : ", ") + quoted(batch.hidden[i]);
        if (!oneFolder) text += " in " + folderOf(batch.hidden[i]);
    }
    if (n > namesShown) text += " and " + std::to_string(n - namesShown) + " more";
    return text + ".";
}

// A journal this start holds, and its job's token.
struct Claimed {
    Platform::LockedFile file;
    std::string token;
    // False for a damaged journal that could not be kept aside: it stays
    // as it is.
    bool mayRewrite = true;
};

// Recovers the work of one journal; returns whether the journal can go
// (nothing of its work is left).
bool recoverJournal(Claimed& journal, const JournalContents& contents, JournalReading::Completeness completeness,
                    const std::optional<FileURL>& folder, Report& report) {
    bool done = true;
    // Leftovers first: a copy back that a kill cut off leaves one under the
    // name the copy back takes again.
    for (const auto& staging : contents.staging) report.stagingRemoved += removeStaging(staging);
    if (!contents.renames.empty()) {
        auto markRollingBack = [&] {
            if (!journal.mayRewrite) return;
            JournalContents back = contents;
            back.rollingBack = true;
            try {
                journal.file.replace(encodeJournal(back), Platform::LockedFile::Durability::flushed);
            } catch (const std::system_error&) {
                // Putting the items back matters more than recording it.
            }
        };
        Report::Batch batch = recoverRenames(contents, markRollingBack);
        if (!batch.left.empty()) done = false;
        leaveNotice(folder, notice(batch));
        report.renames.push_back(std::move(batch));
    }
    if (!contents.movesBack.empty()) {
        Report::Batch batch = recoverMovesBack(contents, journal.token, completeness);
        if (!batch.left.empty()) done = false;
        leaveNotice(folder, notice(batch));
        report.movesBack.push_back(std::move(batch));
    }
    return done;
}

// Recovers the work of the journal at `url`, or keeps aside what is there
// when it cannot be read; each outcome goes into `report` and a notice in
// `folder`.
void recoverAt(const FileURL& url, const std::optional<FileURL>& folder, Report& report) {
    const std::string name = url.lastPathComponent();
    Report::SetAside setAside{url, std::nullopt, {}, false, {}};
    if (std::string token = tokenOf(name); !token.empty()) setAside.hiddenPrefix = ".marrowfen-" + token + "-";
    auto moveAside = [&] {
        try {
            setAside.keptAs = keepAside(url, [&](const FileURL& to) { FileSystem::renameNoReplace(url, to); });
        } catch (const std::system_error& error) {
            setAside.keepError = error.what();
        }
        leaveNotice(folder, notice(setAside));
        report.setAside.push_back(std::move(setAside));
    };
    // A folder, a FIFO, a link or a device where a journal belongs is
    // moved aside unopened.
    if (!FileSystem::isRegularFile(url) || FileSystem::isSymbolicLink(url)) {
        if (FileSystem::existsNoFollow(url)) moveAside();
        return;
    }
    auto claimed = Platform::LockedFile::claim(url);
    if (!claimed) return;  // its job still runs
    Claimed journal{std::move(*claimed), tokenOf(name)};
    std::string text;
    try {
        text = journal.file.read(maxJournalBytes);
    } catch (const std::system_error&) {
        // Too large to be one of ours, or unreadable.
        moveAside();
        return;
    }
    JournalReading reading = decodeJournal(text);
    if (reading.completeness == JournalReading::Completeness::damaged) {
        const JournalContents& contents = reading.contents;
        setAside.entriesRead = !contents.empty();
        if (setAside.hiddenPrefix.empty() && !contents.renames.empty()) {
            const std::string staging = contents.renames.front().staging.lastPathComponent();
            setAside.hiddenPrefix = staging.substr(0, staging.rfind('-') + 1);
        }
        try {
            setAside.keptAs = keepAside(url, [&](const FileURL& to) {
                try {
                    FileSystem::createFile(to, text, 0600);
                } catch (const std::system_error& error) {
                    // Kept already by a start that was cut off before
                    // it could rewrite the journal.
                    if (error.code().value() != EEXIST || !sameBytes(to, text)) throw;
                }
            });
            // What could be read is the journal now, so that a kill
            // during its recovery leaves a journal that reads whole.
            if (contents.empty()) {
                journal.file.remove();
            } else {
                journal.file.replace(encodeJournal(contents), Platform::LockedFile::Durability::flushed);
            }
        } catch (const std::system_error& error) {
            setAside.keepError = error.what();
        }
        // Without a kept copy the journal stays as it was.
        const bool kept = setAside.keptAs.has_value();
        journal.mayRewrite = kept;
        const bool done = recoverJournal(journal, contents, reading.completeness, folder, report);
        if (kept && done && !contents.empty()) journal.file.remove();
        leaveNotice(folder, notice(setAside));
        report.setAside.push_back(std::move(setAside));
        return;
    }
    if (recoverJournal(journal, reading.contents, reading.completeness, folder, report)) journal.file.remove();
}

}  // namespace

std::string noticeText(const Report::Batch& batch) {
    const bool moves = batch.work == Report::Batch::Work::moveBack;
    const std::string items =
        (batch.countKnown ? "" : "at least ") +
        (moves ? count(batch.items, "moved item", "moved items") : count(batch.items, "item", "items"));
    std::string text = moves ? "Halvane was stopped while putting back " + items
                             : "Halvane was stopped in the middle of renaming " + items;
    switch (batch.end) {
    case Report::End::finished:
        text += "; the rename was finished.";
        break;
    case Report::End::undone:
        text += moves ? "; they were all put back." : "; the rename was undone.";
        break;
    case Report::End::partly:
        if (moves) {
            text += ". " + count(batch.undone, "was put back", "were put back");
        } else if (batch.undone > 0 && batch.finished > 0) {
            text += ". " + count(batch.undone, "has its old name", "have their old names") + " and " +
                    count(batch.finished, "its new name", "their new names");
        } else if (batch.undone > 0) {
            text += ". " + count(batch.undone, "has its old name", "have their old names");
        } else if (batch.finished > 0) {
            text += ". " + count(batch.finished, "has its new name", "have their new names");
        } else {
            text += ". None has its old or new name";
        }
        if (batch.left.empty()) {
            text += ".";
        } else {
            text += "; " + std::to_string(batch.left.size()) + (batch.left.size() == 1 ? " is" : " are") + " left:";
            text += listed(batch.left, [&](const Report::Left& left) { return leftText(left, batch.work); });
            text += " Halvane will try again when it next starts.";
        }
        text += unrecordedText(batch);
        break;
    }
    for (const auto& problem : batch.problems) text += " " + problem;
    return text;
}

std::string noticeText(const Report::SetAside& setAside) {
    std::string text = setAside.entriesRead ? "Halvane couldn't read all of a record of interrupted work"
                                            : "Halvane couldn't read a record of interrupted work";
    if (setAside.keptAs) {
        text += ", so it kept it as " + quoted(*setAside.keptAs) + " in " + folderOf(*setAside.keptAs);
        text += setAside.entriesRead ? " and recovered what it could read." : ".";
    } else {
        text += ", " + quoted(setAside.journal) + " in " + folderOf(setAside.journal) +
                ", and couldn't keep a copy of it (" + setAside.keepError + ")";
        text += setAside.entriesRead ? "; it recovered what it could read." : ".";
    }
    text += " Items it was working on may still be hidden in their folders under names that begin with " +
            quoted(setAside.hiddenPrefix.empty() ? std::string(".marrowfen-") : setAside.hiddenPrefix) + ".";
    return text;
}

Notice notice(const Report::Batch& batch) {
    return {noticeText(batch),
            batch.end == Report::End::partly ? Notice::Tells::somethingLeft : Notice::Tells::allInPlace};
}

Notice notice(const Report::SetAside& setAside) {
    return {noticeText(setAside), Notice::Tells::somethingLeft};
}

std::vector<Notice> notices(const Report& report) {
    std::vector<Notice> told;
    for (const auto& batch : report.renames) told.push_back(notice(batch));
    for (const auto& batch : report.movesBack) told.push_back(notice(batch));
    for (const auto& setAside : report.setAside) told.push_back(notice(setAside));
    return told;
}

Report run(const JournalFolder& journals, Notices notices) {
    Report report;
    if (!journals.folder()) return report;
    const std::optional<FileURL> noticeFolder = notices == Notices::left ? journals.folder() : std::nullopt;
    for (const FileURL& folder : journals.searched()) {
        Platform::LockedFile::removeAbandonedPartials(folder);
        for (const auto& name : namesIn(folder, WorkJournal::fileExtension))
            recoverAt(folder.appending(name), noticeFolder, report);
    }
    journals.tidy();
    return report;
}

std::vector<Notice> takeNotices(const JournalFolder& journals) {
    std::vector<Notice> notices;
    if (!journals.folder()) return notices;
    std::vector<FileURL> folders = journals.formerFolders();
    folders.insert(folders.begin(), *journals.folder());
    for (const FileURL& folder : folders) {
        for (const auto& name : namesIn(folder, noticeExtension)) {
            const FileURL url = folder.appending(name);
            try {
                notices.push_back({FileSystem::readFile(url, maxNoticeBytes), endsWith(name, allInPlaceNoticeExtension)
                                                                                  ? Notice::Tells::allInPlace
                                                                                  : Notice::Tells::somethingLeft});
                FileSystem::removeItem(url);
            } catch (const std::system_error&) {}
        }
    }
    return notices;
}

}  // namespace MarrowfenKit::Recovery
