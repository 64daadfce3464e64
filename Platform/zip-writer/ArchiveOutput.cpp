/*
 * Gathers appended bytes in memory and writes them with pwrite at explicit offsets, so going back
 * over earlier bytes leaves the append position alone. bufferStart_ splits the archive: bytes
 * before it are in the file, bytes from it on are in the buffer. Callers finish with flush, since
 * destruction writes nothing.
 */
#include "ArchiveOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace Platform::ZipWriter {

ArchiveOutput::ArchiveOutput(int fd, std::string path) : fd_(fd), path_(std::move(path)), buffer_(new char[capacity]) {}

void ArchiveOutput::append(std::string_view bytes) {
    if (bytes.empty()) return;
    if (bufferLength_ + bytes.size() > capacity) flush();
    // The buffer is empty here, since anything in it would have forced the flush above, so these
    // bytes can go straight to the file in order.
    if (bytes.size() >= capacity) {
        writeAt(bytes.data(), bytes.size(), bufferStart_);
        bufferStart_ += bytes.size();
        return;
    }
    std::memcpy(buffer_.get() + bufferLength_, bytes.data(), bytes.size());
    bufferLength_ += bytes.size();
}

void ArchiveOutput::rewrite(std::uint64_t offset, std::string_view bytes) {
    // The part already in the file, then the part still in the buffer.
    if (offset < bufferStart_) {
        // With bufferStart_ at 1000, 30 bytes for offset 990 put 10 in the file and 20 at the
        // buffer's front.
        const std::size_t written =
            static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), bufferStart_ - offset));
        writeAt(bytes.data(), written, offset);
        bytes.remove_prefix(written);
        offset += written;
    }
    if (!bytes.empty()) std::memcpy(buffer_.get() + (offset - bufferStart_), bytes.data(), bytes.size());
}

void ArchiveOutput::flush() {
    writeAt(buffer_.get(), bufferLength_, bufferStart_);
    bufferStart_ += bufferLength_;
    bufferLength_ = 0;
}

void ArchiveOutput::writeAt(const char* data, std::size_t length, std::uint64_t offset) {
    while (length > 0) {
        const ssize_t n = ::pwrite(fd_, data, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            throw std::system_error(n < 0 ? errno : ENOSPC, std::generic_category(), "Couldn't write “" + path_ + "”");
        }
        data += n;
        length -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

}  // namespace Platform::ZipWriter
