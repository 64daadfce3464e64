#include "Platform/DirectoryWalk.h"

#include "Platform/FileDescriptor.h"
#include "Platform/ItemStatus.h"

#include <cerrno>
#include <system_error>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {

// ---- DirectoryReader ----

DirectoryReader::DirectoryReader(std::size_t bufferSize)
    : buffer_(new char[bufferSize < 4096 ? 4096 : bufferSize]), capacity_(bufferSize < 4096 ? 4096 : bufferSize) {}

DirectoryReader::~DirectoryReader() = default;

void DirectoryReader::start(int fd) {
    fd_ = fd;
    position_ = filled_ = 0;
    error_ = 0;
    ended_ = false;
}

bool DirectoryReader::next(Entry& entry) {
    for (;;) {
        while (position_ < filled_) {
            const auto* record = reinterpret_cast<const struct dirent64*>(buffer_.get() + position_);
            position_ += record->d_reclen;
            const char* name = record->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            entry.name = std::string_view(name);
            switch (record->d_type) {
            case DT_DIR: entry.type = EntryType::directory; break;
            case DT_LNK: entry.type = EntryType::symbolicLink; break;
            case DT_REG: entry.type = EntryType::regular; break;
            case DT_UNKNOWN: entry.type = EntryType::unknown; break;
            default: entry.type = EntryType::other; break;
            }
            return true;
        }
        if (ended_) return false;
        ssize_t count;
        do {
            count = ::getdents64(fd_, buffer_.get(), capacity_);
        } while (count < 0 && errno == EINTR);
        if (count <= 0) {
            if (count < 0) error_ = errno;
            ended_ = true;
            position_ = filled_ = 0;
            return false;
        }
        position_ = 0;
        filled_ = static_cast<std::size_t>(count);
    }
}

// ---- listFolder ----

std::vector<FolderEntry> listFolder(int fd) {
    DirectoryReader reader(32 * 1024);
    reader.start(fd);
    std::vector<FolderEntry> entries;
    DirectoryReader::Entry entry;
    while (reader.next(entry)) entries.push_back({std::string(entry.name), entry.type});
    if (reader.error() != 0) throw std::system_error(reader.error(), std::generic_category(), "getdents64");
    return entries;
}

std::vector<FolderEntry> listFolder(const std::string& path) {
    FileDescriptor fd = openFolder(path);
    return listFolder(fd.get());
}

std::string readLinkAt(int folderFd, const char* name, std::size_t sizeHint) {
    // One byte more than expected, so a full buffer shows the link grew.
    std::string target(sizeHint < 255 ? 256 : sizeHint + 1, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(folderFd, name, target.data(), target.size());
        if (n < 0) throw std::system_error(errno, std::generic_category(), "readlinkat");
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
        target.assign(target.size() * 2, '\0');
    }
}

// ---- walkTree ----

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

int openAt(int parent, const char* name, int flags) {
    int fd;
    do {
        fd = ::openat(parent, name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// One folder on the walk's way down: its descriptor (or -1 while closed to
// stay under the limit), its name in its parent, the identity it had when it
// was closed, and the names of its subfolders still to enter.
struct Frame {
    int fd = -1;
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
    bool unreachable = false;
    std::string subfolders;  // names, each ended by a NUL
    std::size_t nextSubfolder = 0;
};

class Walk {
public:
    Walk(const std::string& rootPath, WalkVisitor& visitor, const WalkOptions& options)
        : rootPath_(rootPath), visitor_(visitor), reader_(options.bufferSize),
          maxOpen_(options.maxOpenFolders < 2 ? 2 : options.maxOpenFolders) {}

    ~Walk() {
        for (Frame& frame : frames_)
            if (frame.fd >= 0) ::close(frame.fd);
    }

    WalkResult run() {
        int fd = openAt(AT_FDCWD, rootPath_.c_str(), folderFlags);
        if (fd < 0) return {WalkEnd::notStarted, errno};
        frames_.emplace_back();
        frames_.back().fd = fd;
        openCount_ = 1;
        if (!list(0)) return {WalkEnd::stopped};

        while (!frames_.empty()) {
            std::size_t top = frames_.size() - 1;
            Frame& frame = frames_[top];
            if (frame.unreachable || frame.nextSubfolder >= frame.subfolders.size()) {
                if (frame.fd >= 0) {
                    ::close(frame.fd);
                    --openCount_;
                }
                frames_.pop_back();
                continue;
            }
            const char* name = frame.subfolders.c_str() + frame.nextSubfolder;
            std::size_t nameLength = std::char_traits<char>::length(name);
            frame.nextSubfolder += nameLength + 1;
            if (!reopen(top)) continue;
            makeRoom(top);
            int child = openAt(frames_[top].fd, name, folderFlags | O_NOFOLLOW);
            if (child < 0) {
                visitor_.error(errno);
                continue;
            }
            ++openCount_;
            Frame next;
            next.fd = child;
            next.name.assign(name, nameLength);
            frames_.push_back(std::move(next));
            if (!list(frames_.size() - 1)) return {WalkEnd::stopped};
        }
        return {WalkEnd::finished};
    }

private:
    // Visits the entries of one open folder and records its subfolders.
    bool list(std::size_t index) {
        const int fd = frames_[index].fd;
        std::string& subfolders = frames_[index].subfolders;
        WalkEntry walkEntry{};
        walkEntry.folderFd = fd;
        walkEntry.depth = index + 1;
        DirectoryReader::Entry entry;
        reader_.start(fd);
        while (reader_.next(entry)) {
            walkEntry.name = entry.name;
            walkEntry.size = walkEntry.allocated = 0;
            walkEntry.isSymbolicLink = false;
            if (entry.type == EntryType::directory) {
                // The listing's type is enough: a folder's own sizes are not read.
                walkEntry.attributesRead = true;
                walkEntry.isDirectory = true;
            } else {
                // fstatat rather than statx: the same work in the kernel, and
                // it also works in sandboxes whose filters predate statx.
                struct stat attributes;
                const int failed =
                    ::fstatat(fd, entry.name.data(), &attributes, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
                walkEntry.attributesRead = failed == 0;
                walkEntry.isDirectory = false;
                if (failed == 0) {
                    walkEntry.isDirectory = S_ISDIR(attributes.st_mode);
                    walkEntry.isSymbolicLink = S_ISLNK(attributes.st_mode);
                    if (!walkEntry.isDirectory) {
                        walkEntry.size = static_cast<std::int64_t>(attributes.st_size);
                        walkEntry.allocated = static_cast<std::int64_t>(attributes.st_blocks) * 512;
                    }
                }
            }
            if (walkEntry.isDirectory) {
                subfolders.append(entry.name);
                subfolders.push_back('\0');
            }
            if (!visitor_.entry(walkEntry)) return false;
        }
        if (reader_.error() != 0) visitor_.error(reader_.error());
        return true;
    }

    // Closes the shallowest open folders (not `keep` or deeper) until one
    // more descriptor fits under the limit. A closed folder keeps its
    // identity so that it can be reopened safely.
    void makeRoom(std::size_t keep) {
        for (std::size_t i = 0; openCount_ >= maxOpen_ && i < keep; ++i) {
            Frame& frame = frames_[i];
            if (frame.fd < 0) continue;
            struct stat identity;
            if (::fstat(frame.fd, &identity) == 0) {
                frame.device = identity.st_dev;
                frame.inode = identity.st_ino;
            }
            ::close(frame.fd);
            frame.fd = -1;
            --openCount_;
        }
    }

    // Opens frames_[index] again when it was closed, from its nearest open
    // ancestor (or from the walked path), and checks that each folder on the
    // way is the one that was closed.
    bool reopen(std::size_t index) {
        if (frames_[index].fd >= 0) return true;
        std::size_t first = index;
        while (first > 0 && frames_[first - 1].fd < 0) --first;
        for (std::size_t i = first; i <= index; ++i) {
            Frame& frame = frames_[i];
            if (frame.fd >= 0) continue;
            if (i > 0) makeRoom(i - 1);
            int fd = i == 0 ? openAt(AT_FDCWD, rootPath_.c_str(), folderFlags)
                            : openAt(frames_[i - 1].fd, frame.name.c_str(), folderFlags | O_NOFOLLOW);
            int failure = fd < 0 ? errno : 0;
            struct stat identity;
            if (fd >= 0 && (::fstat(fd, &identity) != 0 || identity.st_dev != frame.device ||
                            identity.st_ino != frame.inode)) {
                ::close(fd);
                fd = -1;
                failure = ESTALE;
            }
            if (fd < 0) {
                visitor_.error(failure);
                for (std::size_t j = i; j <= index; ++j) frames_[j].unreachable = true;
                return false;
            }
            frame.fd = fd;
            ++openCount_;
        }
        return true;
    }

    const std::string& rootPath_;
    WalkVisitor& visitor_;
    DirectoryReader reader_;
    std::size_t maxOpen_;
    std::size_t openCount_ = 0;
    std::vector<Frame> frames_;
};

}  // namespace

WalkResult walkTree(const std::string& path, WalkVisitor& visitor, const WalkOptions& options) {
    Walk walk(path, visitor, options);
    return walk.run();
}

}  // namespace Platform
