/*
 * Queries items and opens folders through POSIX calls; `itemStatus` and `openFolder` report
 * failure as a `std::system_error` carrying errno, while `isFolderAt` just answers false.
 */
#include "Platform/ItemStatus.h"

#include "Platform/Seams.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace Platform {

ItemStatus itemStatus(const FileURL& url, LinkHandling links) {
    struct stat st;
    const bool follow = links == LinkHandling::follow;
    // An empty path fails here with the error stat itself would give, before the seam is reached.
    if (url.path().empty()) throw std::system_error(ENOENT, std::generic_category(), follow ? "stat" : "lstat");
    Seams::reachRead(url.path().c_str());
    if ((follow ? ::stat(url.path().c_str(), &st) : ::lstat(url.path().c_str(), &st)) != 0) {
        throw std::system_error(errno, std::generic_category(), follow ? "stat" : "lstat");
    }
    // `st_blocks` counts units of 512 bytes, so 8 blocks are 4096 bytes on disk, whatever the
    // file's length. The link flag can be true only when links aren't followed.
    return {S_ISDIR(st.st_mode), S_ISLNK(st.st_mode), static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_blocks) * 512, static_cast<std::uint64_t>(st.st_dev)};
}

FileDescriptor openFolder(const std::string& path) {
    // A NUL would cut the path short and open another folder.
    if (path.find('\0') != std::string::npos) throw std::system_error(EINVAL, std::generic_category(), "open");
    Seams::reachRead(path.c_str());
    FileDescriptor fd;
    do {
        fd.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
    } while (!fd && errno == EINTR);
    if (!fd) throw std::system_error(errno, std::generic_category(), "open “" + path + "”");
    return fd;
}

bool isFolderAt(int folderFd, const std::string& name) {
    struct stat st;
    // Flags of 0 follow symlinks, so a link to a folder counts as a folder.
    return ::fstatat(folderFd, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace Platform
