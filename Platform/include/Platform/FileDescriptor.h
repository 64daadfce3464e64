#pragma once
// An owning file descriptor: closes what it holds when it goes out of scope
// or is reset, so a descriptor opened before an exception is never leaked;
// and reading or writing a stream through a descriptor.
//
// Errors: std::system_error with the errno and the failing call.

#include <functional>
#include <string_view>
#include <utility>

namespace Platform {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) noexcept : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~FileDescriptor() { reset(); }

    // The descriptor, still owned; -1 when empty.
    int get() const noexcept { return fd_; }
    // Gives up ownership without closing.
    int release() noexcept { return std::exchange(fd_, -1); }
    // Closes the held descriptor (if any) and takes `fd`.
    void reset(int fd = -1) noexcept;
    explicit operator bool() const noexcept { return fd_ >= 0; }

private:
    int fd_;
};

// Reads `fd` (not owned) to its end, giving each chunk read to `visit` until
// it answers false. Throws std::system_error with the errno of a failed read.
void readChunks(int fd, const std::function<bool(std::string_view)>& visit);
// Writes all of `bytes` to `fd` (not owned). Throws std::system_error with
// the errno of a failed write.
void writeAll(int fd, std::string_view bytes);

}  // namespace Platform
