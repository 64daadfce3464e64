/*
 * Opens a path below a folder descriptor with one openat2 call, or walks it with openat where that
 * call is unavailable.
 */
#include "OpenBeneath.h"

#include "Platform/FileDescriptor.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform::ZipWriter {

int openBeneath(int folderFd, const std::string& relativePath, int flags) {
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd;
    do {
        fd = ::syscall(SYS_openat2, folderFd, relativePath.c_str(), &how, sizeof how);
    } while (fd < 0 && errno == EINTR);
    // ENOSYS means a kernel without openat2, and a system call filter may answer EPERM; other
    // errors are final.
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);

    FileDescriptor folder;
    int at = folderFd;
    std::size_t start = 0;
    for (std::size_t slash; (slash = relativePath.find('/', start)) != std::string::npos; start = slash + 1) {
        const std::string component = relativePath.substr(start, slash - start);
        const int next = ::openat(at, component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return -1;
        // The previous folder is replaced only after the next was opened through it. folderFd
        // never goes into `folder`, so it stays the caller's.
        folder.reset(next);
        at = next;
    }
    return ::openat(at, relativePath.c_str() + start, flags);
}

}  // namespace Platform::ZipWriter
