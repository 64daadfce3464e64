#include "MarrowfenKit/Zipper.h"

#include "MarrowfenKit/FileOpError.h"
#include "MarrowfenKit/SendTo.h"
#include "MarrowfenKit/UniqueName.h"
#include "Platform/Ascii.h"
#include "Platform/FileSystem.h"
#include "Platform/ItemStatus.h"
#include "Platform/Process.h"
#include "Platform/Unicode.h"
#include "Platform/UserFolders.h"
#include "Platform/ZipWriter.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <system_error>

namespace MarrowfenKit::Zipper {

namespace FileSystem = Platform::FileSystem;
using Platform::FileURL;

namespace {

constexpr const char* dittoPath = "/usr/bin/ditto";

bool taken(const FileURL& url) {
    return FileSystem::existsNoFollow(url);
}

// Whether `path` is one of `items` or lies inside one (links resolved).
bool insideAnItem(const FileURL& path, const std::vector<FileURL>& items) {
    const FileURL resolved = path.standardized().resolvingSymlinks();
    return std::any_of(items.begin(), items.end(), [&](const FileURL& item) { return resolved.isSameOrInside(item); });
}

// A new, empty temporary folder on the volume of `folder`, so that the
// finished archive is moved into place by a rename: in the system's
// temporary folder or the user's cache folder when one of them lies on that
// volume, else a hidden folder in `folder` or the nearest folder above it on
// that volume. Never inside one of the items: they would be copied into
// themselves and zipped with the temporary folder in them. When no folder
// on that volume will do, the system's temporary folder serves and the
// final move copies the archive across.
FileURL makeTemporaryFolder(const FileURL& folder, const std::vector<FileURL>& items, WorkJournal& journal) {
    std::uint64_t device = 0;
    try {
        device = Platform::itemStatus(folder, Platform::LinkHandling::follow).device;
    } catch (const std::system_error& e) {
        FileSystem::throwError(e.code().value(), "Couldn't open", folder);
    }
    // What `candidate` is, links followed; nothing when it cannot be read.
    auto statusOf = [](const FileURL& candidate) -> std::optional<Platform::ItemStatus> {
        try {
            return Platform::itemStatus(candidate, Platform::LinkHandling::follow);
        } catch (const std::system_error&) {
            return std::nullopt;
        }
    };
    std::vector<FileURL> itemPaths;
    for (const auto& item : items) itemPaths.push_back(item.standardized().resolvingSymlinks());
    int error = 0;  // the first refusal to make the folder
    auto tryIn = [&](const FileURL& candidate, bool sameVolume) -> std::optional<FileURL> {
        const std::optional<Platform::ItemStatus> status = statusOf(candidate);
        if (!status || !status->isDirectory) return std::nullopt;
        if ((sameVolume && status->device != device) || insideAnItem(candidate, itemPaths)) return std::nullopt;
        try {
            // In the journal before it exists, so that whatever a kill
            // leaves of it is removed at the next start.
            return FileSystem::createTemporaryDirectory(candidate, journal.temporaryPrefix(candidate, "zip"));
        } catch (const std::system_error& e) {
            if (error == 0) error = e.code().value();
            return std::nullopt;
        }
    };

    std::error_code ignored;
    const FileURL temporary(std::filesystem::temp_directory_path(ignored).string());
    if (!temporary.path().empty()) {
        if (auto made = tryIn(temporary, true)) return *made;
    }
    if (auto made = tryIn(Platform::UserFolders::cache(), true)) return *made;
    for (FileURL candidate = folder.standardized().resolvingSymlinks();;
         candidate = candidate.deletingLastPathComponent()) {
        const std::optional<Platform::ItemStatus> status = statusOf(candidate);
        if (!status || status->device != device) break;
        if (auto made = tryIn(candidate, true)) return *made;
        if (candidate.path() == "/") break;
    }
    if (!temporary.path().empty()) {
        if (auto made = tryIn(temporary, false)) return *made;
    }
    FileSystem::throwError(error != 0 ? error : EACCES, "Couldn't create a temporary folder in", folder);
}

// Removes the temporary folder with everything in it when it goes out of
// scope, on success and on every failure: read-only folders copied from the
// items are made writable first, so no copy of the user's files stays
// behind. Errors are ignored.
class TemporaryFolder {
public:
    explicit TemporaryFolder(FileURL url) : url_(std::move(url)) {}
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        try {
            FileSystem::removeOwnItem(url_);
        } catch (const std::system_error&) {
            // What cannot be removed stays in the temporary folder.
        }
    }
    const FileURL& url() const { return url_; }

private:
    FileURL url_;
};

// Our temporary paths in a message, replaced by the user's: a staged copy
// (or anything inside it) by the item it was copied from, anything else of
// the temporary folder (the archive being written) by the archive's
// destination.
class UserNames {
public:
    UserNames(const FileURL& temporary, const FileURL& destination)
        : temporary_(temporary.path()), destination_(destination.path()) {}
    void staged(const FileURL& copy, const FileURL& item) { staged_.emplace_back(copy.path(), item.path()); }

    std::string apply(std::string text) const {
        for (const auto& [copy, item] : staged_) replace(text, copy, item, Extent::prefix);
        replace(text, temporary_, destination_, Extent::wholeQuote);
        return text;
    }

private:
    enum class Extent { prefix, wholeQuote };
    static constexpr std::string_view open = "“", close = "”";

    // Replaces each quoted path that is `path` or lies below it: only the
    // `path` part (prefix), or the whole quoted path (wholeQuote).
    static void replace(std::string& text, const std::string& path, const std::string& with, Extent extent) {
        const std::string quoted = std::string(open) + path;
        size_t at = text.find(quoted);
        while (at != std::string::npos) {
            size_t end = at + quoted.size();
            const bool whole = text.compare(end, close.size(), close) == 0;
            if (!whole && (end >= text.size() || text[end] != '/')) {
                at = text.find(quoted, end);
                continue;
            }
            if (extent == Extent::wholeQuote && !whole) {
                size_t closing = text.find(close, end);
                end = closing == std::string::npos ? text.size() : closing;
            }
            text.replace(at + open.size(), end - at - open.size(), with);
            at = text.find(quoted, at + open.size() + with.size());
        }
    }

    std::string temporary_;
    std::string destination_;
    std::vector<std::pair<std::string, std::string>> staged_;
};

// The text of a platform error without the errno's own text, which the
// rebuilt error adds again.
std::string whatWithoutReason(const std::system_error& error) {
    std::string text = error.what();
    const std::string reason = ": " + error.code().message();
    if (text.size() >= reason.size() && text.compare(text.size() - reason.size(), reason.size(), reason) == 0) {
        text.resize(text.size() - reason.size());
    }
    return text;
}

}  // namespace

DittoOutcome runDittoProcess(const std::vector<std::string>& arguments) {
    if (!Platform::Process::isExecutable(dittoPath)) {
        auto result = Platform::ZipWriter::runArchiverProgram(arguments);
        return {result.exitStatus, std::move(result.standardError)};
    }
    auto result = Platform::Process::run(dittoPath, arguments);
    if (!result) {
        throw std::system_error(ENOEXEC, std::generic_category(), std::string("Couldn't start “") + dittoPath + "”");
    }
    return {result->exitStatus, std::move(result->standardError)};
}

void runDitto(const std::vector<std::string>& arguments, const DittoRunner& runner) {
    DittoOutcome outcome = runner(arguments);
    if (outcome.exitStatus == 0) return;
    std::string text(Platform::Ascii::trimmed(Platform::Unicode::decodeUTF8Replacing(outcome.standardError)));
    if (text.empty()) text = "Couldn't make the zip (ditto " + std::to_string(outcome.exitStatus) + ").";
    throw FileOpError::failed(text);
}

FileURL zip(const std::vector<FileURL>& items, const FileURL& folder, const DittoRunner& runner,
            const JournalFolder& journals) {
    if (items.empty()) throw FileOpError::failed("Nothing to compress.");
    for (const FileURL& item : items) {
        if (!FileSystem::exists(item)) throw FileOpError::missing(item.path());
    }
    // The name is fixed before any work: should something take it in the
    // meantime, the final move fails rather than replace it.
    const FileURL destination = SendTo::zipDestination(items, folder, taken);

    WorkJournal journal(journals);
    TemporaryFolder temporary(makeTemporaryFolder(folder, items, journal));
    const FileURL archive = temporary.url().appending("out.zip");
    // Messages name the user's items and the archive's destination, never
    // the temporary folder.
    UserNames names(temporary.url(), destination);
    try {
        if (items.size() == 1) {
            runDitto(SendTo::dittoArguments(items.front(), archive, SendTo::ParentFolder::kept), runner);
        } else {
            const FileURL staging = temporary.url().appending("Archive");
            FileSystem::createDirectory(staging);
            for (const FileURL& item : items) {
                const FileURL source = item.standardized();
                const FileURL target = UniqueName::url(source.lastPathComponent(), staging,
                                                       itemKind(FileSystem::isDirectory(source)), taken);
                names.staged(target, source);
                FileSystem::copyItem(source, target);
            }
            runDitto(SendTo::dittoArguments(staging, archive, SendTo::ParentFolder::leftOut), runner);
        }
        FileSystem::CopyRun run = journal.copyRun();
        FileSystem::moveItem(archive, destination, run);
    } catch (const FileOpError& error) {
        if (error.errorCase() != FileOpError::Case::failed) throw;
        throw FileOpError::failed(names.apply(error.text()));
    } catch (const std::system_error& error) {
        throw std::system_error(error.code(), names.apply(whatWithoutReason(error)));
    }
    return destination;
}

}  // namespace MarrowfenKit::Zipper
