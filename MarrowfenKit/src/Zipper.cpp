#include "MarrowfenKit/Zipper.h"

#include "MarrowfenKit/FileOpError.h"
#include "MarrowfenKit/SendTo.h"
#include "MarrowfenKit/UniqueName.h"
#include "Platform/FileSystem.h"
#include "Platform/Process.h"
#include "Platform/UserFolders.h"
#include "Platform/ZipWriter.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace MarrowfenKit::Zipper {

namespace FileSystem = Platform::FileSystem;
using Platform::FileURL;

namespace {

constexpr const char* dittoPath = "/usr/bin/ditto";

bool taken(const FileURL& url) { return FileSystem::existsNoFollow(url); }

std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

// UTF-8 with every invalid sequence replaced by U+FFFD.
std::string validUTF8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t i = 0, n = bytes.size();
    while (i < n) {
        unsigned char c = s[i];
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = length > 0 && i + length <= n;
        for (size_t k = 1; ok && k < length; ++k) ok = (s[i + k] & 0xC0) == 0x80;
        if (ok && length > 1) {
            unsigned cp = c & (0xFF >> (length + 1));
            for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
            static constexpr unsigned minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= minimum[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok) {
            out.append(bytes, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// A new, empty temporary folder on the volume of `folder`, so that the
// finished archive is moved into place by a rename: in the system's
// temporary folder or the user's cache folder when one of them lies on that
// volume, else a hidden folder inside `folder` itself.
FileURL makeTemporaryFolder(const FileURL& folder) {
    struct stat target;
    if (::stat(folder.path().c_str(), &target) != 0) FileSystem::throwError(errno, "Couldn't open", folder);
    std::vector<std::string> candidates;
    std::error_code ignored;
    std::string temporary = std::filesystem::temp_directory_path(ignored).string();
    if (!temporary.empty()) candidates.push_back(temporary);
    candidates.push_back(Platform::UserFolders::cache().path());
    for (const auto& candidate : candidates) {
        struct stat st;
        if (::stat(candidate.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != target.st_dev) continue;
        std::string pattern = (candidate == "/" ? "" : candidate) + "/.marrowfen-zip-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) return FileURL(pattern);
    }
    std::string pattern = (folder.path() == "/" ? "" : folder.path()) + "/.marrowfen-zip-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        FileSystem::throwError(errno, "Couldn't create a temporary folder in", folder);
    }
    return FileURL(pattern);
}

// Removes the temporary folder with everything in it when it goes out of
// scope; errors are ignored.
class TemporaryFolder {
public:
    explicit TemporaryFolder(FileURL url) : url_(std::move(url)) {}
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        try {
            FileSystem::removeItem(url_);
        } catch (...) {
        }
    }
    const FileURL& url() const { return url_; }

private:
    FileURL url_;
};

}  // namespace

DittoOutcome runDittoProcess(const std::vector<std::string>& arguments) {
    if (!Platform::Process::isExecutable(dittoPath)) {
        auto result = Platform::ZipWriter::runArchiverArguments(arguments);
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
    std::string text = trimmed(validUTF8(outcome.standardError));
    if (text.empty()) text = "Couldn't make the zip (ditto " + std::to_string(outcome.exitStatus) + ").";
    throw FileOpError::failed(text);
}

FileURL zip(const std::vector<FileURL>& items, const FileURL& folder, const DittoRunner& runner) {
    if (items.empty()) throw FileOpError::failed("Nothing to compress.");
    for (const FileURL& item : items) {
        if (!FileSystem::exists(item)) throw FileOpError::missing(item.path());
    }
    // The name is fixed before any work: should something take it in the
    // meantime, the final move fails rather than replace it.
    const FileURL destination = SendTo::zipDestination(items, folder, taken);

    TemporaryFolder temporary(makeTemporaryFolder(folder));
    const FileURL archive = temporary.url().appending("out.zip");
    if (items.size() == 1) {
        runDitto(SendTo::dittoArguments(items.front(), archive, true), runner);
    } else {
        const FileURL staging = temporary.url().appending("Archive");
        FileSystem::createDirectory(staging);
        for (const FileURL& item : items) {
            const FileURL source = item.standardized();
            const FileURL target = UniqueName::url(source.lastPathComponent(), staging,
                                                   FileSystem::isDirectory(source), taken);
            FileSystem::copyItem(source, target);
        }
        runDitto(SendTo::dittoArguments(staging, archive, false), runner);
    }
    FileSystem::moveItem(archive, destination);
    return destination;
}

}  // namespace MarrowfenKit::Zipper
