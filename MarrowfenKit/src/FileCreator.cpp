/*
 * Makes one new item in a folder from a template whose source is text, an existing item or an
 * empty folder. The branches share one path: UniqueName picks a target using the taken test, the
 * item is made there, and the target is returned. Errors from the file system calls pass through
 * to the caller.
 */
#include "MarrowfenKit/FileCreator.h"

#include "MarrowfenKit/FileOpError.h"
#include "MarrowfenKit/UniqueName.h"
#include "Platform/FileSystem.h"

namespace MarrowfenKit::FileCreator {

using Platform::FileURL;
namespace FileSystem = Platform::FileSystem;

namespace {

// A name is taken by anything at its path, a dangling link included:
// creating there would have to replace it.
bool taken(const FileURL& url) {
    return FileSystem::existsNoFollow(url);
}

}  // namespace

FileURL create(const FileTemplate& fileTemplate, const FileURL& folder, const JournalFolder& journals) {
    if (!FileSystem::isDirectory(folder)) throw FileOpError::notAFolder(folder.path());
    const auto& source = fileTemplate.source;
    switch (source.sourceCase()) {
    case FileTemplate::Source::Case::text: {
        FileURL target = UniqueName::url(fileTemplate.fileName, folder, ItemKind::file, taken);
        FileSystem::createFile(target, source.contents());
        return target;
    }
    case FileTemplate::Source::Case::file: {
        // The source on disk decides the kind handed to UniqueName, so a template folder is
        // numbered as a folder.
        bool isDirectory = FileSystem::isDirectory(source.url());
        FileURL target = UniqueName::url(fileTemplate.fileName, folder, itemKind(isDirectory), taken);
        // The run comes from the journal, so the journal is declared first and is destroyed last.
        WorkJournal journal(journals);
        FileSystem::CopyRun run = journal.copyRun();
        FileSystem::copyItem(source.url(), target, run);
        return target;
    }
    case FileTemplate::Source::Case::folder: {
        FileURL target = UniqueName::url(fileTemplate.fileName, folder, ItemKind::folder, taken);
        FileSystem::createDirectory(target);
        return target;
    }
    }
    return {};
}

}  // namespace MarrowfenKit::FileCreator
