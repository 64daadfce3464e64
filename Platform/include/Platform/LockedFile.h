#pragma once
// A file of the program's own that tells other processes whether its writer
// still runs: the process that writes it holds an exclusive lock (flock) on
// it for as long as the work it describes goes on, and the kernel lets go
// of the lock when that process ends, however it ends. A journal of work in
// progress is such a file: a journal nobody holds belongs to work that was
// cut off.
//
// Contents are written atomically: to a temporary name beside the file,
// flushed, then renamed into place, so a reader sees the old or the new
// contents, never a part. The temporary file is locked too from the moment
// it exists, so that what a killed writer leaves half-written can be told
// from what a living one is writing (removeAbandonedPartials).
//
// Errors: std::system_error with the errno and a text naming the file.

#include "Platform/FileDescriptor.h"
#include "Platform/FileURL.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

class LockedFile {
public:
    // Whether the contents are flushed to the disk before they are put in
    // place: they survive a power cut then, at the price of a wait for the
    // disk. A kill alone never loses what was written either way.
    enum class Durability { flushed, unflushed };

    // Creates `url` holding `contents` (EEXIST when the name is taken),
    // locked by this object from before it appears.
    static LockedFile create(const FileURL& url, std::string_view contents, Durability durability);
    // Takes over the file at `url` when no living process holds it; nullopt
    // when one does, or when nothing (or no regular file) is there.
    static std::optional<LockedFile> claim(const FileURL& url);

    LockedFile(LockedFile&&) noexcept = default;
    LockedFile& operator=(LockedFile&&) noexcept = default;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    // Lets go of the lock; the file stays.
    ~LockedFile() = default;

    const FileURL& url() const { return url_; }
    // Replaces the contents atomically; the lock is held throughout.
    void replace(std::string_view contents, Durability durability);
    // The contents; EFBIG when they are larger than `maxBytes`.
    std::string read(std::size_t maxBytes) const;
    // Removes the file while it is still the one this object holds, then
    // lets go of the lock.
    void remove();

    // Removes the half-written temporary files that killed writers left in
    // `folder`; those of living writers stay. Errors are ignored.
    static void removeAbandonedPartials(const FileURL& folder);

private:
    LockedFile(FileURL url, FileDescriptor fd) : url_(std::move(url)), fd_(std::move(fd)) {}
    FileURL url_;
    FileDescriptor fd_;
};

}  // namespace Platform
