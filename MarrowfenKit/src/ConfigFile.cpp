/*
 * Loads and saves the settings file, and keeps a copy of one that could not be read. Reading does
 * not fail outright: read and decodeLoaded give default settings, or the part that decoded, with a
 * Reading that tells how it went. Writing does throw when a file operation fails. A settings file
 * that is a symbolic link stays one, since save writes to the link's target, while keepAside puts
 * its copy beside the link.
 */
#include "MarrowfenKit/ConfigFile.h"

#include "MarrowfenKit/UniqueName.h"
#include "PrettyJson.h"
#include "Platform/FileSystem.h"
#include "Platform/Json.h"
#include "Platform/UserFolders.h"

#include <cerrno>
#include <system_error>

namespace MarrowfenKit::ConfigFile {

namespace FileSystem = Platform::FileSystem;
using Platform::FileURL;

Platform::FileURL inConfigFolder(const Platform::FileURL& configFolder) {
    return configFolder.appending("Marrowfen").appending("config.json");
}

Platform::FileURL standardURL(const Platform::FileURL& home) {
    return inConfigFolder(home.appending(".config"));
}

Platform::FileURL standardURL() {
    return inConfigFolder(Platform::UserFolders::config());
}

Loaded read(const Platform::FileURL& url) {
    if (!FileSystem::exists(url)) return {MarrowfenConfig(), Reading::missing};
    std::string data;
    try {
        data = FileSystem::readFile(url, maxFileBytes);
    } catch (const std::system_error&) {
        return {MarrowfenConfig(), Reading::unreadable};
    }
    return decodeLoaded(data);
}

MarrowfenConfig load(const Platform::FileURL& url) {
    return read(url).config;
}

Loaded decodeLoaded(std::string_view data) {
    // An empty file counts as missing, not unreadable: it holds no settings that could be lost.
    if (data.empty()) return {MarrowfenConfig(), Reading::missing};
    auto json = Platform::Json::parse(data);
    if (!json) return {MarrowfenConfig(), Reading::unreadable};
    auto decoded = decodeMarrowfenConfig(*json);
    if (!decoded) return {MarrowfenConfig(), Reading::unreadable};
    // A partly decoded document keeps the settings that did decode, but is reported unreadable so
    // that the caller knows something was dropped.
    return {std::move(decoded->config),
            decoded->completeness == Completeness::whole ? Reading::clean : Reading::unreadable};
}

MarrowfenConfig decode(std::string_view data) {
    return decodeLoaded(data).config;
}

std::string encode(const MarrowfenConfig& config) {
    return PrettyJson::text(toJson(config));
}

void save(const MarrowfenConfig& config, const Platform::FileURL& url) {
    std::string document = encode(config);
    // A file that already holds these very bytes is left as it is, so a
    // start that loads the settings writes nothing.
    try {
        // One byte beyond the document is enough to tell a longer file apart: for 100 bytes the
        // limit is 101, so a file that merely begins with the same text is not taken as equal.
        if (FileSystem::readFile(url, document.size() + 1) == document) return;
    } catch (const std::system_error&) {
        // Missing or unreadable: written below.
    }
    const FileURL file = FileSystem::linkTarget(url);
    // The folder needed is the one of the link's target, which may differ from the folder of
    // `url`.
    FileSystem::createDirectories(file.deletingLastPathComponent());
    FileSystem::writeFileAtomically(url, document, 0644, Platform::LinkHandling::follow);
}

namespace {

// Whether two files hold the same bytes.
bool sameBytes(const FileURL& a, const FileURL& b) {
    try {
        // A link under the candidate name is not accepted as a kept copy, since what it leads to
        // can change later.
        const auto first = Platform::itemStatus(a, Platform::LinkHandling::noFollow);
        const auto second = Platform::itemStatus(b, Platform::LinkHandling::follow);
        if (first.isDirectory || first.isSymbolicLink || first.size != second.size) return false;
        const auto size = static_cast<std::size_t>(first.size);
        return FileSystem::readFile(a, size) == FileSystem::readFile(b, size);
    } catch (const std::system_error&) {
        // A file that cannot be examined counts as different, so keepAside moves on to the next
        // name.
        return false;
    }
}

}  // namespace

Platform::FileURL keepAside(const Platform::FileURL& url) {
    const FileURL source = FileSystem::linkTarget(url);
    const FileURL folder = url.deletingLastPathComponent();
    const std::string name = url.lastPathComponent() + ".unreadable";
    for (unsigned long long n = 1;; ++n) {
        const FileURL candidate = folder.appending(n == 1 ? name : UniqueName::numberedName(name, ItemKind::file, n));
        if (FileSystem::existsNoFollow(candidate)) {
            // The same contents were kept before, so repeated starts with one broken file do not
            // pile up copies.
            if (sameBytes(candidate, source)) return candidate;
            continue;
        }
        try {
            // A complete copy under a hidden name first, then renamed into
            // place: a kept file is never a part of the settings.
            FileSystem::copyItem(source, candidate);
            return candidate;
        } catch (const std::system_error& error) {
            // The name was taken after the test above; the loop goes on with the next number.
            // Other errors reach the caller.
            if (error.code().value() != EEXIST) throw;
        }
    }
}

void removeSaveLeftovers(const Platform::FileURL& url) {
    // Looks beside the link's target, because that is where save writes.
    FileSystem::removeAtomicWriteLeftovers(FileSystem::linkTarget(url));
}

}  // namespace MarrowfenKit::ConfigFile
