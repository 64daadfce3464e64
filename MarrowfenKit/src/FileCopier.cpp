#include "MarrowfenKit/FileCopier.h"

#include "MarrowfenKit/FileOpError.h"
#include "MarrowfenKit/UniqueName.h"
#include "Platform/FileSystem.h"
#include "Platform/Unicode.h"

#include <cerrno>
#include <system_error>

namespace MarrowfenKit::FileCopier {

namespace FileSystem = Platform::FileSystem;
using Platform::FileURL;

namespace {

// Whether `inner` is `outer` or lies below it, as text under canonical
// equivalence.
bool isSameOrInside(const std::string& inner, const std::string& outer) {
    std::string a = Platform::Unicode::nfd(inner), b = Platform::Unicode::nfd(outer);
    if (a == b || b == "/") return true;
    return a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '/';
}

// Anything at the path, a dangling link included, takes the name.
bool taken(const FileURL& url) { return FileSystem::existsNoFollow(url); }

}  // namespace

Result copy(const std::vector<FileURL>& items, const FileURL& folder) {
    if (!FileSystem::isDirectory(folder)) throw FileOpError::notAFolder(folder.path());
    const FileURL resolvedFolder = folder.standardized().resolvingSymlinks();
    for (const FileURL& item : items) {
        if (!FileSystem::exists(item)) throw FileOpError::missing(item.path());
        if (isSameOrInside(resolvedFolder.path(), item.standardized().resolvingSymlinks().path())) {
            throw FileOpError::intoItself(item.path());
        }
    }

    Result result;
    const FileURL destination = folder.standardized();
    for (const FileURL& item : items) {
        const FileURL source = item.standardized();
        const bool isDirectory = FileSystem::isDirectory(source);
        const std::string name = source.lastPathComponent();
        try {
            // Something may take the chosen name between the test and the
            // copy: the copy then refuses it (EEXIST) and the next free name
            // is tried; nothing is replaced.
            FileURL target = UniqueName::url(name, destination, isDirectory, taken);
            for (int attempt = 1;; ++attempt) {
                try {
                    FileSystem::copyItem(source, target);
                    break;
                } catch (const std::system_error& e) {
                    if (e.code().value() != EEXIST || !taken(target) || attempt == 100) throw;
                    target = UniqueName::url(name, destination, isDirectory, taken);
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
