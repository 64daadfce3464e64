#include "Platform/FileDescriptor.h"

#include <unistd.h>

namespace Platform {

void FileDescriptor::reset(int fd) noexcept {
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
}

}  // namespace Platform
