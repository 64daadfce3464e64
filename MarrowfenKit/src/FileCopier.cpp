#include "MarrowfenKit/FileCopier.h"

#include "ItemChecks.h"
#include "MarrowfenKit/UniqueName.h"
#include "Platform/FileSystem.h"

#include <cerrno>
#include <system_error>

namespace MarrowfenKit::FileCopier {

namespace FileSystem = Platform::FileSystem;
using Platform::FileURL;

namespace {

// Anything at the path, a dangling link included, takes the name.
bool taken(const FileURL& url) {
    return FileSystem::existsNoFollow(url);
}

}  // namespace

Result copy(const std::vector<FileURL>& items, const FileURL& folder, const JournalFolder& journals) {
    ItemChecks::checkItemsInto(items, folder);

    Result result;
    WorkJournal journal(journals);
    FileSystem::CopyRun run = journal.copyRun();
    const FileURL destination = folder.standardized();
    for (const FileURL& item : items) {
        const FileURL source = item.standardized();
        const ItemKind kind = itemKind(FileSystem::isDirectory(source));
        const std::string name = source.lastPathComponent();
        try {
            // Something may take the chosen name between the test and the
            // copy: the copy then refuses it (EEXIST) and the next free name
            // is tried; nothing is replaced.
            FileURL target = UniqueName::url(name, destination, kind, taken);
            for (int attempt = 1;; ++attempt) {
                try {
                    FileSystem::copyItem(source, target, run);
                    break;
                } catch (const std::system_error& e) {
                    if (e.code().value() != EEXIST || !taken(target) || attempt == 100) throw;
                    target = UniqueName::url(name, destination, kind, taken);
                }
            }
            result.copies.emplace_back(source, target);
        } catch (const std::system_error& e) {
            result.failure = "“" + name + "”: " + e.what();
            break;
        }
    }
    return result;
}

}  // namespace MarrowfenKit::FileCopier
