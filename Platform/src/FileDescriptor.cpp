/*
 * Replaces owned descriptors and moves whole byte streams through raw ones, retrying calls that a
 * signal interrupts.
 */
#include "Platform/FileDescriptor.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace Platform {

void FileDescriptor::reset(int fd) noexcept {
    // Resetting to the descriptor already held must not close it.
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
}

void readChunks(int fd, const std::function<bool(std::string_view)>& visit) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "read");
        }
        // The view points into the local buffer, so `visit` must copy what it keeps.
        if (n == 0 || !visit(std::string_view(buffer, static_cast<std::size_t>(n)))) return;
    }
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "write");
        }
        // A write may be partial: after 4 of 10 bytes, the loop sends the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace Platform
