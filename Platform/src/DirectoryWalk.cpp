#include "Platform/DirectoryWalk.h"

#include "Platform/FileDescriptor.h"
#include "Platform/ItemStatus.h"
#include "Platform/Seams.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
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
            case DT_DIR:
                entry.type = EntryType::directory;
                break;
            case DT_LNK:
                entry.type = EntryType::symbolicLink;
                break;
            case DT_REG:
                entry.type = EntryType::regular;
                break;
            case DT_UNKNOWN:
                entry.type = EntryType::unknown;
                break;
            default:
                entry.type = EntryType::other;
                break;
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

// One folder on a thread's way down: its descriptor (or -1 while closed to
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

    bool hasSubfolderLeft() const { return !unreachable && nextSubfolder < subfolders.size(); }
    // The next subfolder's name (valid while the frame lives), consumed.
    const char* takeSubfolder(std::size_t& length) {
        const char* name = subfolders.c_str() + nextSubfolder;
        length = std::char_traits<char>::length(name);
        nextSubfolder += length + 1;
        return name;
    }
};

// A folder handed from one thread to another: open, not listed yet, with the
// depth of its own entry (its entries lie one deeper).
struct Subtree {
    FileDescriptor fd;
    std::size_t depth = 0;
};

class Pool;

// One thread's depth-first walk of a subtree.
class Walk {
public:
    Walk(WalkVisitor& visitor, std::size_t worker, std::size_t maxOpen, std::size_t bufferSize, Pool* pool)
        : visitor_(visitor), worker_(worker), reader_(bufferSize), maxOpen_(maxOpen < 2 ? 2 : maxOpen), pool_(pool) {}

    ~Walk() { closeAll(); }

    // Walks the folder open at `fd` (taken over), whose entries lie at
    // `depth` + 1. False when the walk was stopped.
    bool run(Subtree subtree);

    // How many entries this walk has visited so far.
    std::size_t visited() const { return visited_; }

private:
    bool list(std::size_t index);
    void share();
    void makeRoom(std::size_t keep);
    bool reopen(std::size_t index);
    bool stopRequested() const;
    void closeAll() {
        for (Frame& frame : frames_)
            if (frame.fd >= 0) ::close(frame.fd);
        frames_.clear();
        openCount_ = 0;
    }

    WalkVisitor& visitor_;
    std::size_t worker_;
    DirectoryReader reader_;
    std::size_t maxOpen_;
    Pool* pool_;
    std::size_t openCount_ = 0;
    std::size_t baseDepth_ = 0;
    std::size_t visited_ = 0;
    std::vector<Frame> frames_;
};

// What the threads of one walk share: the subtrees handed out and not yet
// taken, how many threads are idle and how many still walk, and the stop.
class Pool {
public:
    Pool(WalkVisitor& visitor, const WalkOptions& options)
        : visitor_(visitor),
          options_(options),
          maxOpenEach_(std::max<std::size_t>(4, options.maxOpenFolders / options.threads)) {}

    ~Pool() {
        // Ends waiting helpers (an exception in the calling thread) and
        // joins them.
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        available_.notify_all();
        for (std::thread& helper : helpers_) helper.join();
    }

    std::size_t maxOpenEach() const { return maxOpenEach_; }

    // Whether idle threads are waiting for more subtrees than are queued.
    bool hungry() const { return wanted_.load(std::memory_order_relaxed) > 0; }
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_.store(true, std::memory_order_relaxed);
        }
        available_.notify_all();
    }

    void give(Subtree subtree) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(subtree));
            updateWanted();
        }
        available_.notify_one();
    }

    // Whether startHelpers() ran; asked by the calling thread only.
    bool helpersStarted() const { return started_; }
    std::size_t entriesBeforeThreads() const { return options_.entriesBeforeThreads; }

    // Starts the other threads, once: called by the calling thread after it
    // has visited enough entries and has subfolders to hand out.
    void startHelpers() {
        started_ = true;
        for (std::size_t worker = 1; worker < options_.threads; ++worker) {
            {
                std::lock_guard lock(mutex_);
                ++busy_;  // the helper's first take() counts it out again
            }
            try {
                helpers_.emplace_back([this, worker] { helperMain(worker); });
            } catch (const std::system_error&) {
                // Fewer threads: the walk goes on with those it has.
                std::lock_guard lock(mutex_);
                --busy_;
                break;
            }
        }
    }

    // Called by a thread whose walk has ended: the next queued subtree, or
    // false once every thread is out of work (or the walk was stopped).
    bool take(Subtree& subtree) {
        std::unique_lock lock(mutex_);
        --busy_;
        for (;;) {
            if (stopped()) queue_.clear();
            if (!queue_.empty()) {
                subtree = std::move(queue_.front());
                queue_.pop_front();
                ++busy_;
                updateWanted();
                return true;
            }
            if (busy_ == 0 || done_ || stopped()) {
                done_ = true;
                lock.unlock();
                available_.notify_all();
                return false;
            }
            ++idle_;
            updateWanted();
            available_.wait(lock);
            --idle_;
            updateWanted();
        }
    }

    // The calling thread, after its own walk: helps until all is done.
    void finish(Walk& walk) {
        Subtree subtree;
        while (take(subtree)) {
            if (!walk.run(std::move(subtree))) stop();
        }
    }

private:
    void helperMain(std::size_t worker) {
        Walk walk(visitor_, worker, maxOpenEach_, options_.bufferSize, this);
        finish(walk);
    }

    // Under the lock.
    void updateWanted() {
        wanted_.store(static_cast<long>(idle_) - static_cast<long>(queue_.size()), std::memory_order_relaxed);
    }

    WalkVisitor& visitor_;
    WalkOptions options_;
    std::size_t maxOpenEach_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::deque<Subtree> queue_;
    std::size_t busy_ = 1;  // the calling thread
    std::size_t idle_ = 0;
    bool done_ = false;
    bool started_ = false;
    std::atomic<long> wanted_{0};
    std::atomic<bool> stopped_{false};
    std::vector<std::thread> helpers_;
};

bool Walk::stopRequested() const {
    return pool_ != nullptr && pool_->stopped();
}

bool Walk::run(Subtree subtree) {
    closeAll();
    baseDepth_ = subtree.depth;
    frames_.emplace_back();
    frames_.back().fd = subtree.fd.release();
    openCount_ = 1;
    if (!list(0)) return false;

    while (!frames_.empty()) {
        if (pool_ != nullptr) {
            if (worker_ == 0 && !pool_->helpersStarted() && visited_ >= pool_->entriesBeforeThreads()) {
                bool left = false;
                for (const Frame& frame : frames_) left = left || frame.hasSubfolderLeft();
                if (left) pool_->startHelpers();
            }
            if (pool_->hungry()) share();
        }
        std::size_t top = frames_.size() - 1;
        Frame& frame = frames_[top];
        if (!frame.hasSubfolderLeft()) {
            if (frame.fd >= 0) {
                ::close(frame.fd);
                --openCount_;
            }
            frames_.pop_back();
            continue;
        }
        std::size_t nameLength;
        const char* name = frame.takeSubfolder(nameLength);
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
        if (!list(frames_.size() - 1)) return false;
    }
    return true;
}

// Visits the entries of one open folder and records its subfolders.
bool Walk::list(std::size_t index) {
    const int fd = frames_[index].fd;
    std::string& subfolders = frames_[index].subfolders;
    WalkEntry walkEntry{};
    walkEntry.folderFd = fd;
    walkEntry.depth = baseDepth_ + index + 1;
    walkEntry.worker = worker_;
    DirectoryReader::Entry entry;
    reader_.start(fd);
    while (reader_.next(entry)) {
        if (stopRequested()) return false;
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
            const int failed = ::fstatat(fd, entry.name.data(), &attributes, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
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
        ++visited_;
        if (!visitor_.entry(walkEntry)) {
            if (pool_ != nullptr) pool_->stop();
            return false;
        }
    }
    if (reader_.error() != 0) visitor_.error(reader_.error());
    return true;
}

// Hands subfolders not yet entered to idle threads, shallowest first: a
// shallow folder holds more of the tree than a deep one.
void Walk::share() {
    for (std::size_t i = 0; i < frames_.size() && pool_->hungry(); ++i) {
        while (frames_[i].hasSubfolderLeft() && pool_->hungry()) {
            std::size_t nameLength;
            const char* name = frames_[i].takeSubfolder(nameLength);
            if (!reopen(i)) break;
            int child = openAt(frames_[i].fd, name, folderFlags | O_NOFOLLOW);
            if (child < 0) {
                visitor_.error(errno);
                continue;
            }
            pool_->give(Subtree{FileDescriptor(child), baseDepth_ + i + 1});
        }
    }
}

// Closes the shallowest open folders (not `keep` or deeper, never the first,
// which cannot be reopened) until one more descriptor fits under the limit.
// A closed folder keeps its identity so that it can be reopened safely.
void Walk::makeRoom(std::size_t keep) {
    for (std::size_t i = 1; openCount_ >= maxOpen_ && i < keep; ++i) {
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
// ancestor, and checks that each folder on the way is the one that was
// closed.
bool Walk::reopen(std::size_t index) {
    if (frames_[index].fd >= 0) return true;
    std::size_t first = index;
    while (first > 0 && frames_[first - 1].fd < 0) --first;
    for (std::size_t i = first; i <= index; ++i) {
        Frame& frame = frames_[i];
        if (frame.fd >= 0) continue;
        makeRoom(i - 1);
        int fd = openAt(frames_[i - 1].fd, frame.name.c_str(), folderFlags | O_NOFOLLOW);
        int failure = fd < 0 ? errno : 0;
        struct stat identity;
        if (fd >= 0 &&
            (::fstat(fd, &identity) != 0 || identity.st_dev != frame.device || identity.st_ino != frame.inode)) {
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

}  // namespace

WalkResult walkTree(const std::string& path, WalkVisitor& visitor, const WalkOptions& options) {
    Seams::reachRead(path.c_str());
    int fd = openAt(AT_FDCWD, path.c_str(), folderFlags);
    if (fd < 0) return {WalkEnd::notStarted, errno};
    Subtree root{FileDescriptor(fd), 0};
    if (options.threads <= 1) {
        Walk walk(visitor, 0, options.maxOpenFolders, options.bufferSize, nullptr);
        return {walk.run(std::move(root)) ? WalkEnd::finished : WalkEnd::stopped};
    }
    Pool pool(visitor, options);
    Walk walk(visitor, 0, pool.maxOpenEach(), options.bufferSize, &pool);
    if (!walk.run(std::move(root))) pool.stop();
    pool.finish(walk);
    return {pool.stopped() ? WalkEnd::stopped : WalkEnd::finished};
}

}  // namespace Platform
