#include "MarrowfenKit/Recovery.h"

#include "MarrowfenKit/UniqueName.h"
#include "Platform/DirectoryWalk.h"
#include "Platform/FileSystem.h"
#include "Platform/LockedFile.h"
#include "Platform/Uuid.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

namespace MarrowfenKit::Recovery {

namespace FileSystem = Platform::FileSystem;
using Platform::FileURL;

namespace {

constexpr std::string_view noticeExtension = ".notice";
// A journal is a few bytes per item of a batch of at most a few thousand.
constexpr std::size_t maxJournalBytes = 64 * 1024 * 1024;
constexpr std::size_t maxNoticeBytes = 1024 * 1024;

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

std::string quoted(const FileURL& url) {
    return "“" + url.lastPathComponent() + "”";
}

// Where an item of the batch is now.
enum class Place { old, staging, renamed, gone };

Place placeOf(const JournaledRename& item) {
    if (FileSystem::identity(item.staging) == item.identity) return Place::staging;
    if (FileSystem::identity(item.from) == item.identity) return Place::old;
    if (FileSystem::identity(item.to) == item.identity) return Place::renamed;
    return Place::gone;
}

bool renamed(const FileURL& from, const FileURL& to) {
    try {
        FileSystem::renameNoReplace(from, to);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// Every item to its new name; false, having moved back what it moved,
// when a new name is taken by something that is not the batch's.
bool finish(const std::vector<JournaledRename>& items) {
    for (const auto& item : items) {
        if (placeOf(item) != Place::staging) continue;
        if (!renamed(item.staging, item.to)) return false;
    }
    return true;
}

// Every item back to its old name: first the renamed ones to their staging
// names, so that an old name another item of the batch holds as its new
// one is free, then every staged one home. An item whose old name is taken
// by something new takes its new name, else the next free variant of its
// old name; each such item is a problem to report.
std::vector<std::string> undo(const std::vector<JournaledRename>& items) {
    std::vector<std::string> problems;
    for (const auto& item : items) {
        if (placeOf(item) == Place::renamed) renamed(item.to, item.staging);
    }
    for (const auto& item : items) {
        if (placeOf(item) != Place::staging) continue;
        if (renamed(item.staging, item.from)) continue;
        if (renamed(item.staging, item.to)) {
            problems.push_back(quoted(item.from) + " is now " + quoted(item.to) + ".");
            continue;
        }
        const bool isFolder = FileSystem::isDirectory(item.staging);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const FileURL free = UniqueName::url(item.from.lastPathComponent(), item.from.deletingLastPathComponent(),
                                                 itemKind(isFolder), FileSystem::existsNoFollow);
            if (renamed(item.staging, free)) {
                problems.push_back(quoted(item.from) + " is now " + quoted(free) + ".");
                break;
            }
        }
    }
    for (const auto& item : items) {
        if (placeOf(item) == Place::staging) {
            problems.push_back(quoted(item.from) + " is still " + quoted(item.staging) + " in “" +
                               item.staging.deletingLastPathComponent().path() + "”.");
        }
    }
    return problems;
}

Report::Batch recoverRenames(const JournalContents& contents) {
    const auto& items = contents.renames;
    bool back = contents.rollingBack;
    // An item still under its old name means the first phase was cut off:
    // the batch never had every item in hand, so it is undone.
    if (!back)
        back = std::any_of(items.begin(), items.end(), [](const auto& item) { return placeOf(item) == Place::old; });
    if (!back && finish(items)) return {Report::End::finished, items.size(), {}};
    return {Report::End::undone, items.size(), undo(items)};
}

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

void leaveNotice(const FileURL& folder, const std::string& text) {
    try {
        FileSystem::createDirectories(folder, 0700);
    } catch (const std::system_error&) {
        return;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%020lld",
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    const FileURL url = folder.appending(std::string(stamp) + "-" + Platform::newUUIDString().substr(0, 8) +
                                         std::string(noticeExtension));
    try {
        FileSystem::writeFileAtomically(url, text, 0600);
    } catch (const std::system_error&) {}
}

}  // namespace

std::string noticeText(const Report::Batch& batch) {
    std::string text = "Halvane was stopped in the middle of renaming " + std::to_string(batch.items) +
                       (batch.items == 1 ? " item" : " items") + "; ";
    text += batch.end == Report::End::finished ? "the rename was finished." : "the rename was undone.";
    for (const auto& problem : batch.problems) text += " " + problem;
    return text;
}

Report run(const JournalFolder& journals, Notices notices) {
    Report report;
    if (!journals.folder()) return report;
    for (const FileURL& folder : journals.searched()) {
        Platform::LockedFile::removeAbandonedPartials(folder);
        for (const auto& name : namesIn(folder, WorkJournal::fileExtension)) {
            auto journal = Platform::LockedFile::claim(folder.appending(name));
            if (!journal) continue;  // its job still runs
            std::optional<JournalContents> contents;
            try {
                contents = decodeJournal(journal->read(maxJournalBytes));
            } catch (const std::system_error&) {}
            // What cannot be read is left as it is, for a person to look at.
            if (!contents) continue;
            if (!contents->renames.empty()) {
                Report::Batch batch = recoverRenames(*contents);
                if (notices == Notices::left) leaveNotice(*journals.folder(), noticeText(batch));
                report.renames.push_back(std::move(batch));
            }
            for (const auto& staging : contents->staging) report.stagingRemoved += removeStaging(staging);
            journal->remove();
        }
    }
    journals.tidy();
    return report;
}

std::vector<std::string> takeNotices(const JournalFolder& journals) {
    std::vector<std::string> notices;
    if (!journals.folder()) return notices;
    std::vector<FileURL> folders = journals.formerFolders();
    folders.insert(folders.begin(), *journals.folder());
    for (const FileURL& folder : folders) {
        for (const auto& name : namesIn(folder, noticeExtension)) {
            const FileURL url = folder.appending(name);
            try {
                notices.push_back(FileSystem::readFile(url, maxNoticeBytes));
                FileSystem::removeItem(url);
            } catch (const std::system_error&) {}
        }
    }
    return notices;
}

}  // namespace MarrowfenKit::Recovery
