/*
 * Builds records of finished file changes, keeps a bounded history of them and puts one back on
 * request. A caller records a change, later takes the newest entry with popLast and hands its
 * change to undo, which works through the parts and returns one text for each problem instead of
 * stopping at the first. The case of a change selects which of its lists holds data, so undo and
 * nothingUndone both switch on it. The same change and the problems undo returned go to
 * nothingUndone, which tells a complete failure from a partial one.
 */
#include "MarrowfenKit/UndoLog.h"

#include "MarrowfenKit/TwoPhaseRename.h"
#include "Platform/FileSystem.h"
#include "Platform/ItemLocation.h"
#include "Platform/Uuid.h"

#include <exception>

namespace MarrowfenKit {

FileChange FileChange::created(std::vector<Platform::FileURL> urls) {
    return FileChange(Case::created, std::move(urls), {}, {});
}

FileChange FileChange::created(std::vector<Platform::FileURL> urls,
                               std::vector<std::optional<Platform::FileSystem::ItemIdentity>> identities) {
    // Identities pair with the URLs by index, so a list of another length is dropped whole: with 3
    // URLs and 2 identities none are kept, and undo then goes by path alone.
    FileChange change(Case::created, std::move(urls), {}, {});
    if (identities.size() == change.urls_.size()) change.identities_ = std::move(identities);
    return change;
}

std::vector<std::optional<Platform::FileSystem::ItemIdentity>> FileChange::identitiesOf(
    const std::vector<Platform::FileURL>& urls) {
    // One slot for each URL, in the same order, as the overload of created that takes identities
    // requires.
    std::vector<std::optional<Platform::FileSystem::ItemIdentity>> identities;
    identities.reserve(urls.size());
    for (const auto& url : urls) identities.push_back(Platform::FileSystem::identity(url));
    return identities;
}

FileChange FileChange::moved(std::vector<Move> moves) {
    return FileChange(Case::moved, {}, std::move(moves), {});
}

FileChange FileChange::renamed(std::vector<Move> moves) {
    return FileChange(Case::renamed, {}, std::move(moves), {});
}

FileChange FileChange::unquarantined(std::vector<QuarantineRecord> records) {
    return FileChange(Case::unquarantined, {}, {}, std::move(records));
}

UndoEntry::UndoEntry(std::string title, FileChange change, std::chrono::system_clock::time_point date)
    : id(Platform::newUUIDString()), title(std::move(title)), change(std::move(change)), date(date) {}

void UndoLog::record(std::string title, FileChange change) {
    entries.emplace_back(std::move(title), std::move(change), std::chrono::system_clock::now());
    // A limit of zero or less keeps nothing, not even the entry just added. Otherwise the oldest
    // go first: with a limit of 3 and 4 entries, the one at the front is erased.
    const size_t keep = limit > 0 ? static_cast<size_t>(limit) : 0;
    if (entries.size() > keep) entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(keep));
}

std::optional<UndoEntry> UndoLog::last() const {
    if (entries.empty()) return std::nullopt;
    return entries.back();
}

std::optional<UndoEntry> UndoLog::popLast() {
    if (entries.empty()) return std::nullopt;
    UndoEntry entry = std::move(entries.back());
    entries.pop_back();
    return entry;
}

namespace {

// Runs one undo step; a failure becomes one problem: `prefix`, then what
// the user sees of the error.
template <typename Step>
void attempt(std::vector<std::string>& problems, const std::string& prefix, Step step) {
    // The error ends here as text, so a loop in undo goes on to its next item after a failure.
    try {
        step();
    } catch (const std::exception& e) {
        problems.push_back(prefix + e.what());
    }
}

std::string quoted(const Platform::FileURL& url) {
    return "“" + url.lastPathComponent() + "”";
}

}  // namespace

std::vector<std::string> UndoLog::undo(const FileChange& change, const Trash& trash, const JournalFolder& journals) {
    std::vector<std::string> problems;
    switch (change.changeCase()) {
    case FileChange::Case::created:
        for (std::size_t i = 0; i < change.urls().size(); ++i) {
            const auto& url = change.urls()[i];
            // The list of identities may be empty, so the index is checked before use.
            const auto identity = i < change.identities().size() ? change.identities()[i] : std::nullopt;
            // The item the system made, under the name it has now; without
            // its identity, whatever is at the name it was given.
            std::optional<Platform::FileURL> current;
            if (identity) {
                current = Platform::FileSystem::locate(url, *identity);
            } else if (Platform::FileSystem::exists(url)) {
                current = url;
            }
            if (!current) {
                problems.push_back(quoted(url) + " isn't there any more.");
                continue;
            }
            attempt(problems, quoted(*current) + ": ", [&] { trash(*current); });
        }
        break;

    case FileChange::Case::moved: {
        // The copy run calls back into this journal for staging names, so the journal is declared
        // first and outlives it.
        WorkJournal journal(journals);
        Platform::FileSystem::CopyRun run = journal.copyRun();
        // Newest move first, since a later one may have taken a place an earlier one freed. After
        // A to B and then C to A, A must return to C before B can return to A.
        for (auto it = change.moves().rbegin(); it != change.moves().rend(); ++it) {
            if (!Platform::FileSystem::exists(it->to)) {
                problems.push_back(quoted(it->to) + " isn't there any more.");
            } else if (Platform::FileSystem::exists(it->from)) {
                problems.push_back("Something new is called " + quoted(it->from) +
                                   " in its old folder; left it where it is.");
            } else {
                // Never replaces: something that appeared at the old place meanwhile makes this fail.
                attempt(problems, "", [&] { Platform::FileSystem::moveItem(it->to, it->from, run); });
            }
        }
        break;
    }

    case FileChange::Case::renamed: {
        std::vector<Move> back;
        back.reserve(change.moves().size());
        for (const auto& move : change.moves()) back.push_back(move.reversed());
        // The whole batch goes in one call, so a throw gives one problem however many renames
        // there were; nothingUndone counts on that.
        attempt(problems, "", [&] { RenameEngine::perform(back, journals); });
        break;
    }

    case FileChange::Case::unquarantined:
        problems = Quarantine::restore(change.records());
        break;
    }
    return problems;
}

bool UndoLog::nothingUndone(const FileChange& change, const std::vector<std::string>& problems) {
    std::size_t parts = 0;
    switch (change.changeCase()) {
    case FileChange::Case::created:
        parts = change.urls().size();
        break;
    case FileChange::Case::moved:
        parts = change.moves().size();
        break;
    case FileChange::Case::renamed:
        parts = change.moves().empty() ? 0 : 1;  // one batch
        break;
    case FileChange::Case::unquarantined:
        parts = change.records().size();
        break;
    }
    // Each created item or move adds at most one problem, so as many problems as parts means that
    // none went back: 2 problems for 3 moves give false, 3 give true. An empty change gives false,
    // though 0 >= 0 holds.
    return parts > 0 && problems.size() >= parts;
}

}  // namespace MarrowfenKit
