#pragma once
// The archive file, written front to back through a buffer, with the one
// step back a zip needs: a local header written again over itself once the
// entry's data is known (usually still in the buffer).
//
// Errors: std::system_error with the errno ("Couldn't write “…”"); a write
// that makes no progress is ENOSPC.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Platform::ZipWriter {

class ArchiveOutput {
public:
    // Writes to `fd` (not owned) from its start; `path` is for messages.
    ArchiveOutput(int fd, std::string path);

    // Appends `bytes` at the end.
    void append(std::string_view bytes);
    // Writes `bytes` again at `offset`, over bytes appended before.
    void rewrite(std::uint64_t offset, std::string_view bytes);
    // Where the next bytes go: the length written so far.
    std::uint64_t position() const { return bufferStart_ + bufferLength_; }
    // Writes what is in the buffer to the file.
    void flush();

    static constexpr std::size_t capacity = 1024 * 1024;

private:
    void writeAt(const char* data, std::size_t length, std::uint64_t offset);

    int fd_;
    std::string path_;
    std::unique_ptr<char[]> buffer_;
    std::uint64_t bufferStart_ = 0;  // where the buffer's bytes go in the file
    std::size_t bufferLength_ = 0;
};

}  // namespace Platform::ZipWriter
