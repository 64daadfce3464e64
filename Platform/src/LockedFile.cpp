#include "Platform/LockedFile.h"

#include "Platform/DirectoryWalk.h"
#include "Platform/FileSystem.h"
#include "Platform/Seams.h"
#include "Platform/Uuid.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Platform {

namespace {

constexpr std::string_view partialSuffix = ".partial";

[[noreturn]] void fail(int error, std::string_view what, const FileURL& url) {
    FileSystem::throwError(error, what, url);
}

bool sameItem(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A new temporary file beside `url`, locked before anything is written to
// it, holding `contents`, flushed. Removed again when writing fails.
FileDescriptor writePartial(const FileURL& url, std::string_view contents, LockedFile::Durability durability,
                            FileURL& partial) {
    partial = url.deletingLastPathComponent().appending("." + url.lastPathComponent() + "." +
                                                        newUUIDString().substr(0, 8) + std::string(partialSuffix));
    FileDescriptor fd(::open(partial.path().c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) fail(errno, "Couldn't create", url);
    auto discard = [&](int error) {
        ::unlink(partial.path().c_str());
        fail(error, "Couldn't write", url);
    };
    if (::flock(fd.get(), LOCK_EX) != 0) discard(errno);
    try {
        writeAll(fd.get(), contents);
    } catch (const std::system_error& e) {
        discard(e.code().value());
    }
    if (durability == LockedFile::Durability::flushed && ::fsync(fd.get()) != 0 && errno != EINVAL) discard(errno);
    Seams::reach(Seams::Step::atomicWriteStaged, Seams::nextCount(Seams::Step::atomicWriteStaged));
    return fd;
}

}  // namespace

LockedFile LockedFile::create(const FileURL& url, std::string_view contents, Durability durability) {
    FileURL partial;
    FileDescriptor fd = writePartial(url, contents, durability, partial);
    if (::renameat2(AT_FDCWD, partial.path().c_str(), AT_FDCWD, url.path().c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        ::unlink(partial.path().c_str());
        fail(error, "Couldn't create", url);
    }
    return LockedFile(url, std::move(fd));
}

std::optional<LockedFile> LockedFile::claim(const FileURL& url) {
    FileDescriptor fd(::open(url.path().c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return std::nullopt;
    struct stat opened;
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return std::nullopt;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    // The writer replaces its file by renaming a new one over it and only
    // then lets go of the old one: a lock won on a file no longer at the
    // path says nothing about the file that is there now.
    struct stat current;
    if (::lstat(url.path().c_str(), &current) != 0 || !sameItem(opened, current)) return std::nullopt;
    return LockedFile(url, std::move(fd));
}

void LockedFile::replace(std::string_view contents, Durability durability) {
    FileURL partial;
    FileDescriptor fd = writePartial(url_, contents, durability, partial);
    if (::rename(partial.path().c_str(), url_.path().c_str()) != 0) {
        const int error = errno;
        ::unlink(partial.path().c_str());
        fail(error, "Couldn't write", url_);
    }
    // The old file's lock goes only now, once the new one is in place.
    fd_ = std::move(fd);
}

std::string LockedFile::read(std::size_t maxBytes) const {
    // A file already larger than the cap is refused unread.
    struct stat st;
    if (::fstat(fd_.get(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        fail(EFBIG, "Couldn't read", url_);
    }
    std::string out;
    char buffer[65536];
    for (off_t offset = 0;;) {
        ssize_t n = ::pread(fd_.get(), buffer, sizeof buffer, offset);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno, "Couldn't read", url_);
        }
        out.append(buffer, static_cast<std::size_t>(n));
        offset += n;
        if (out.size() > maxBytes) fail(EFBIG, "Couldn't read", url_);
    }
    return out;
}

void LockedFile::remove() {
    struct stat held, current;
    if (fd_ && ::fstat(fd_.get(), &held) == 0 && ::lstat(url_.path().c_str(), &current) == 0 &&
        sameItem(held, current)) {
        ::unlink(url_.path().c_str());
    }
    fd_.reset();
}

void LockedFile::removeAbandonedPartials(const FileURL& folder) {
    std::vector<FolderEntry> entries;
    try {
        entries = listFolder(folder.path());
    } catch (...) {
        return;
    }
    for (const FolderEntry& entry : entries) {
        const std::string& name = entry.name;
        if (name.size() <= partialSuffix.size() + 1 || name.front() != '.' ||
            name.compare(name.size() - partialSuffix.size(), partialSuffix.size(), partialSuffix) != 0) {
            continue;
        }
        // A partial file that someone still holds is being written.
        if (auto abandoned = claim(folder.appending(name))) abandoned->remove();
    }
}

}  // namespace Platform
