#include "Platform/FileSystem.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <cctype>
#include <climits>
#include <limits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "Platform/DirectoryWalk.h"
#include "Platform/FileDescriptor.h"
#include "Platform/ItemLocation.h"
#include "Platform/Seams.h"
#include "Platform/Uuid.h"

namespace Platform::FileSystem {

struct CopiedItems::Node {
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t kind = 0;  // the S_IFMT bits
    off_t size = 0;
    struct timespec modified {};
    std::vector<Node> children;

    void record(const char* entryName, const struct stat& st) {
        name = entryName;
        device = st.st_dev;
        inode = st.st_ino;
        kind = st.st_mode & S_IFMT;
        size = st.st_size;
        modified = st.st_mtim;
    }
    // Whether `st` is still the item that was copied: a file rewritten in
    // place or replaced by a new one under the same name is not.
    bool isSame(const struct stat& st) const {
        if (st.st_dev != device || st.st_ino != inode || (st.st_mode & S_IFMT) != kind) return false;
        if (kind != S_IFREG) return true;
        return st.st_size == size && st.st_mtim.tv_sec == modified.tv_sec && st.st_mtim.tv_nsec == modified.tv_nsec;
    }
};

CopiedItems::CopiedItems() = default;
CopiedItems::CopiedItems(std::shared_ptr<const Node> root) : root_(std::move(root)) {}

namespace {

// The process's umask as the kernel reports it, read without changing it
// (umask() sets as it reads, which other threads would see).
std::optional<mode_t> currentUmask() {
    std::string status;
    try {
        status = readFile(FileURL("/proc/self/status"), 64 * 1024);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    auto at = status.find("\nUmask:");
    if (at == std::string::npos) return std::nullopt;
    at = status.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos) return std::nullopt;
    unsigned value = 0;
    const char* end = status.data() + status.size();
    if (std::from_chars(status.data() + at, end, value, 8).ec != std::errc()) return std::nullopt;
    return static_cast<mode_t>(value);
}

}  // namespace

// What the copies of one run share: the pairs of file systems that refused
// to clone, the umask, and the workers that copy side by side.
//
// The thread that walks a tree makes each folder and lists it; the files
// it lists are queued for the workers (and for itself whenever it waits),
// and it goes on into the subfolders at once. A folder's own attributes
// (extended attributes, mode, times) are set once its files are copied, by
// whichever thread copies the last of them, so a folder's times are never
// touched again after they are set. Until then the folder's two
// descriptors stay open: the walker waits while many folders are waiting
// for their files, which bounds the descriptors held.
struct CopyRun::Shared {
    // One folder being copied.
    struct Folder {
        FileDescriptor from, to;
        struct stat status;       // of the source folder
        std::string path;         // the source's path, for messages
        std::size_t pending = 1;  // the walker's hold, then each file not yet copied
    };
    using Work = std::function<void()>;
    // Sets a folder's own attributes once its files are copied; throws
    // what the copy code throws.
    using Finish = void (*)(Folder&);

    explicit Shared(Finish finish) : finishFolder(finish) {}
    ~Shared() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        ready.notify_all();
        for (auto& thread : threads) thread.join();
    }

    // The process's umask, read once per run; nothing when it cannot be read.
    std::optional<mode_t> umask() {
        std::lock_guard lock(mutex);
        if (!umaskRead) {
            umaskValue = currentUmask();
            umaskRead = true;
        }
        return umaskValue;
    }

    bool mayClone(std::uint64_t fromDevice, std::uint64_t toDevice) {
        std::lock_guard lock(mutex);
        return std::find(noClone.begin(), noClone.end(), std::pair(fromDevice, toDevice)) == noClone.end();
    }
    void cloneRefused(std::uint64_t fromDevice, std::uint64_t toDevice) {
        std::lock_guard lock(mutex);
        if (std::find(noClone.begin(), noClone.end(), std::pair(fromDevice, toDevice)) == noClone.end()) {
            noClone.emplace_back(fromDevice, toDevice);
        }
    }

    // Queues the copies of `folder`'s files, starting the workers with the
    // first ones.
    void submit(const std::shared_ptr<Folder>& folder, std::vector<Work> copies) {
        if (copies.empty()) return;
        {
            std::lock_guard lock(mutex);
            if (threads.empty()) start();
            folder->pending += copies.size();
            for (auto& copy : copies) queue.emplace_back(folder, std::move(copy));
        }
        ready.notify_all();
    }

    // The walker is done with `folder`: its attributes are set as soon as
    // its files are copied. Waits first while many folders wait so.
    void release(const std::shared_ptr<Folder>& folder) {
        std::unique_lock lock(mutex);
        ++waiting;
        settle(lock, folder);
        while (waiting > maxWaitingFolders) help(lock);
    }

    // Waits until every folder is finished, copying meanwhile; then throws
    // the run's first failure, which ends the copy.
    void finishAll() {
        std::unique_lock lock(mutex);
        while (waiting > 0 || !queue.empty()) help(lock);
        if (error) {
            std::exception_ptr failure = std::exchange(error, nullptr);
            std::rethrow_exception(failure);
        }
    }

    // Records a failure of the walker: what is queued is dropped.
    void failWith(std::exception_ptr failure) {
        std::lock_guard lock(mutex);
        if (!error) error = std::move(failure);
    }

    // Whether something failed: the walker stops going on.
    bool failed() {
        std::lock_guard lock(mutex);
        return error != nullptr;
    }

private:
    // Folders whose files are being copied, beyond which the walker waits.
    static constexpr std::size_t maxWaitingFolders = 64;
    using Task = std::pair<std::shared_ptr<Folder>, Work>;

    void start() {
        // A few, with the walking thread that helps: copies are bound by
        // the file system more than by the cores.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 1; i < std::min(cores, 4u); ++i) threads.emplace_back([this] { work(); });
    }

    void work() {
        std::unique_lock lock(mutex);
        while (true) {
            ready.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty()) return;
            runOne(lock);
        }
    }

    // Runs a queued copy, or waits for one to finish.
    void help(std::unique_lock<std::mutex>& lock) {
        if (!queue.empty()) {
            runOne(lock);
        } else {
            done.wait(lock);
        }
    }

    // Runs the oldest queued copy with the lock let go (after a failure,
    // drops it), then settles its folder.
    void runOne(std::unique_lock<std::mutex>& lock) {
        Task task = std::move(queue.front());
        queue.pop_front();
        if (!error) {
            lock.unlock();
            std::exception_ptr failure;
            try {
                task.second();
            } catch (...) {
                // Boundary of a copy thread's task: the thread goes on to drop
                // what is queued, and finishAll rethrows the error to the caller.
                failure = std::current_exception();
            }
            task.second = nullptr;
            lock.lock();
            if (failure && !error) error = failure;
        }
        settle(lock, task.first);
    }

    // One hold on `folder` less; the last one sets its attributes.
    void settle(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Folder>& folder) {
        if (--folder->pending == 0) {
            if (!error) {
                lock.unlock();
                std::exception_ptr failure;
                try {
                    finishFolder(*folder);
                } catch (...) {
                    // Boundary of a copy thread's task, as in runOne.
                    failure = std::current_exception();
                }
                lock.lock();
                if (failure && !error) error = failure;
            }
            // Its descriptors close once nothing holds it.
            --waiting;
        }
        done.notify_all();
    }

    Finish finishFolder;
    std::mutex mutex;
    std::condition_variable ready;  // a copy was queued, or the run ends
    std::condition_variable done;   // a copy or a folder finished
    std::deque<Task> queue;
    std::vector<std::thread> threads;
    bool stopping = false;
    std::size_t waiting = 0;  // folders released by the walker and not yet finished
    std::exception_ptr error;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> noClone;
    bool umaskRead = false;
    std::optional<mode_t> umaskValue;
};

namespace {

// An error met inside a tree walk: the errno, what was being done and the
// path it concerns.
[[noreturn]] void fail(int error, const std::string& what, const std::string& path) {
    throw std::system_error(error, std::generic_category(), what + " “" + path + "”");
}

std::string join(const std::string& parent, const char* name) {
    return parent == "/" ? parent + name : parent + "/" + name;
}

std::string parentPath(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies the user extended attributes of one item (open descriptors for
// files and folders; links carry none on Linux).
void copyUserXattrs(int from, int to, const std::string& path) {
    std::vector<char> names(1024);
    ssize_t length;
    while ((length = ::flistxattr(from, names.data(), names.size())) < 0 && errno == ERANGE) {
        names.resize(names.size() * 4);
    }
    if (length < 0) {
        if (errno == ENOTSUP) return;
        fail(errno, "Couldn't read the attributes of", path);
    }
    std::vector<char> value(4096);
    for (ssize_t i = 0; i < length; i += static_cast<ssize_t>(std::strlen(names.data() + i)) + 1) {
        const char* name = names.data() + i;
        if (std::strncmp(name, "user.", 5) != 0) continue;
        ssize_t size;
        while ((size = ::fgetxattr(from, name, value.data(), value.size())) < 0 && errno == ERANGE) {
            value.resize(value.size() * 4);
        }
        if (size < 0) fail(errno, "Couldn't read the attributes of", path);
        if (::fsetxattr(to, name, value.data(), static_cast<size_t>(size), 0) != 0 && errno != ENOTSUP) {
            fail(errno, "Couldn't copy the attributes of", path);
        }
    }
}

// What one copyItem call carries down its tree: the run (staging, what was
// learned about cloning), the destination's file system and the two top
// paths.
struct CopyContext {
    CopyRun& run;
    std::uint64_t toDevice;
    // The top item copied and the path its copy gets when it is complete.
    const std::string& source;
    const std::string& target;
    // The bits the process's umask takes from a new file's mode, when a new
    // file gets exactly the mode it is created with less those (the
    // destination has no default access-control list, which would rule
    // instead); nothing otherwise.
    std::optional<mode_t> umask;

    // The path under which the copy of the item at `path` (inside
    // `source`) ends up: what an error in writing it names, since the
    // staging name is one the user never sees.
    std::string targetOf(const std::string& path) const {
        if (path.compare(0, source.size(), source) != 0) return target;
        return target + path.substr(source.size());
    }
};

// Whether new items in the folder open at `fd` take their mode from the
// folder's default access-control list rather than from the umask.
bool hasDefaultACL(int fd) {
    return ::fgetxattr(fd, "system.posix_acl_default", nullptr, 0) >= 0 || (errno != ENODATA && errno != ENOTSUP);
}

void copyTimes(int to, const struct stat& st, const std::string& path) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(to, times) != 0) fail(errno, "Couldn't copy the dates of", path);
}

// The bytes of the file `path` (open at `in`) into its copy (open at
// `out`). A read error names the file read, a write error the copy.
void copyBytes(int in, int out, const struct stat& source, CopyContext& context, const std::string& path) {
    const off_t size = source.st_size;
#ifdef FICLONE
    const auto fromDevice = static_cast<std::uint64_t>(source.st_dev);
    if (size > 0 && context.run.common().mayClone(fromDevice, context.toDevice)) {
        if (::ioctl(out, FICLONE, in) == 0) return;
        // Whatever the reason (no reflinks here, two file systems), the
        // answer holds for every file of this run between the two.
        context.run.common().cloneRefused(fromDevice, context.toDevice);
    }
#endif
    off_t left = size;
    bool useRange = size > 0;  // files that claim no size (procfs and the like) are read
    while (useRange && left > 0) {
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
        if (n > 0) {
            left -= std::min<off_t>(left, n);
        } else if (n == 0) {
            // The file shrank while we copied: the read loop below makes
            // sure of its end.
            break;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
            useRange = false;
        } else if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
            // Errors of the side that is written.
            fail(errno, "Couldn't write", context.targetOf(path));
        } else {
            fail(errno, "Couldn't copy", path);
        }
    }
    // The size the file had when it was opened is copied; a file that
    // another program keeps writing is copied as it was then.
    if (useRange && left == 0) return;
    // Plain read/write for what copy_file_range did not do (or could not).
    // Sized to the file, so that small files do not pay for a large buffer.
    std::vector<char> buffer(static_cast<size_t>(std::min<off_t>(std::max<off_t>(size, 4096), 1 << 17)));
    while (true) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno, "Couldn't read", path);
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                fail(errno, "Couldn't write", context.targetOf(path));
            }
            done += w;
        }
    }
}

// Copies the entry `name` of folder `fromDir` to the new entry `name` of
// `toDir`; `path` is the source's path for messages. `listed` is what the
// folder listing said the entry is (unknown for the top item). `created`,
// when given, is set once the new entry exists, so that a failure knows
// whether there is a partial copy of ours to remove. `node`, when given,
// records what was read.
void copyEntry(int fromDir, const char* fromName, EntryType listed, int toDir, const char* toName,
               const std::string& path, bool* created, CopiedItems::Node* node, CopyContext& context);
void copyRegular(FileDescriptor in, const struct stat& opened, const char* fromName, int toDir, const char* toName,
                 const std::string& path, bool* created, CopiedItems::Node* node, CopyContext& context);

// An entry that the listing says is a file or a folder, opened at once
// without a stat first, with what it is now as the open descriptor says.
// Opened without blocking and without following a link, so that an item
// that has become a FIFO or a link since the listing is neither waited on
// nor followed. Nothing when it cannot be opened so.
struct OpenedEntry {
    FileDescriptor fd;
    struct stat status;
};
std::optional<OpenedEntry> openListed(int fromDir, const char* name, EntryType listed) {
    if (listed != EntryType::regular && listed != EntryType::directory) return std::nullopt;
    const int flags =
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (listed == EntryType::directory ? O_DIRECTORY : 0);
    OpenedEntry entry{FileDescriptor(::openat(fromDir, name, flags)), {}};
    if (!entry.fd || ::fstat(entry.fd.get(), &entry.status) != 0) return std::nullopt;
    return entry;
}

// Calls `visit` with each entry of the folder open at `fd` ("." and ".."
// left out); a failed listing is thrown with `what`.
template <typename Visit>
void forEachEntry(int fd, const std::string& path, const char* what, Visit visit) {
    std::vector<FolderEntry> entries;
    try {
        entries = listFolder(fd);
    } catch (const std::system_error& e) {
        fail(e.code().value(), what, path);
    }
    for (const FolderEntry& entry : entries) visit(entry);
}

// Lists the folder and copies what is in it: its files are queued for the
// run's workers first, then its subfolders, links and the rest are copied
// here, the subfolders walked in turn.
void copyFolderContents(const std::shared_ptr<CopyRun::Shared::Folder>& folder, CopiedItems::Node* node,
                        CopyContext& context) {
    const int from = folder->from.get(), to = folder->to.get();
    std::vector<FolderEntry> entries;
    try {
        entries = listFolder(from);
    } catch (const std::system_error& e) {
        fail(e.code().value(), "Couldn't read the folder", folder->path);
    }
    // Every child's record exists before any copy starts: the workers fill
    // theirs in place.
    if (node) node->children.resize(entries.size());
    CopyRun::Shared& shared = context.run.common();
    std::vector<CopyRun::Shared::Work> files;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].type != EntryType::regular) continue;
        CopiedItems::Node* child = node ? &node->children[i] : nullptr;
        files.push_back(
            [from, to, name = entries[i].name, path = join(folder->path, entries[i].name.c_str()), child, &context] {
                copyEntry(from, name.c_str(), EntryType::regular, to, name.c_str(), path, nullptr, child, context);
            });
    }
    shared.submit(folder, std::move(files));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].type == EntryType::regular) continue;
        if (shared.failed()) return;
        const char* name = entries[i].name.c_str();
        copyEntry(from, name, entries[i].type, to, name, join(folder->path, name), nullptr,
                  node ? &node->children[i] : nullptr, context);
    }
}

// Sets a copied folder's own attributes, once everything in it is copied.
void finishCopiedFolder(CopyRun::Shared::Folder& folder) {
    copyUserXattrs(folder.from.get(), folder.to.get(), folder.path);
    if (::fchmod(folder.to.get(), folder.status.st_mode & 07777) != 0) {
        fail(errno, "Couldn't copy the permissions of", folder.path);
    }
    copyTimes(folder.to.get(), folder.status, folder.path);
}

// The folder open at `in` (its status `opened`) into the new folder
// `toName`. Made and walked here; its files are copied and its attributes
// set by the run (CopyRun::Shared), complete once the run's finishAll()
// returns.
void copyFolder(FileDescriptor in, const struct stat& opened, const char* fromName, int toDir, const char* toName,
                const std::string& path, bool* created, CopiedItems::Node* node, CopyContext& context) {
    if (node) node->record(fromName, opened);
    if (::mkdirat(toDir, toName, 0700) != 0) fail(errno, "Couldn't create the copy of", path);
    if (created) *created = true;
    auto folder = std::make_shared<CopyRun::Shared::Folder>();
    folder->to.reset(::openat(toDir, toName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder->to) fail(errno, "Couldn't open the copy of", path);
    folder->from = std::move(in);
    folder->status = opened;
    folder->path = path;
    CopyRun::Shared& shared = context.run.common();
    try {
        copyFolderContents(folder, node, context);
    } catch (const std::exception&) {
        // The rest of the run is dropped; its attributes are not set.
        shared.failWith(std::current_exception());
        shared.release(folder);
        throw;
    }
    shared.release(folder);
}

// The regular file open at `in` (its status `opened`) into the new file
// `toName`.
void copyRegular(FileDescriptor in, const struct stat& opened, const char* fromName, int toDir, const char* toName,
                 const std::string& path, bool* created, CopiedItems::Node* node, CopyContext& context) {
    if (node) node->record(fromName, opened);
    // Created with its own mode when the umask leaves that as it is, so
    // that it needs no chmod; else with the owner's bits alone until the
    // mode is copied at the end.
    const mode_t mode = opened.st_mode & 07777;
    const bool exact = context.umask && (mode & (07000 | *context.umask)) == 0;
    FileDescriptor out(
        ::openat(toDir, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, exact ? mode : 0600));
    if (!out) fail(errno, "Couldn't create the copy of", path);
    if (created) *created = true;
    Seams::reach(Seams::Step::copyCreated, Seams::nextCount(Seams::Step::copyCreated));
    copyBytes(in.get(), out.get(), opened, context, path);
    copyUserXattrs(in.get(), out.get(), path);
    if (!exact && ::fchmod(out.get(), mode) != 0) fail(errno, "Couldn't copy the permissions of", path);
    copyTimes(out.get(), opened, path);
}

void copyEntry(int fromDir, const char* fromName, EntryType listed, int toDir, const char* toName,
               const std::string& path, bool* created, CopiedItems::Node* node, CopyContext& context) {
    // A file or folder as the listing says is opened at once; anything
    // else by now takes the general way below.
    if (auto opened = openListed(fromDir, fromName, listed)) {
        if (S_ISREG(opened->status.st_mode)) {
            return copyRegular(std::move(opened->fd), opened->status, fromName, toDir, toName, path, created, node,
                               context);
        }
        if (S_ISDIR(opened->status.st_mode)) {
            return copyFolder(std::move(opened->fd), opened->status, fromName, toDir, toName, path, created, node,
                              context);
        }
    }
    struct stat st;
    if (::fstatat(fromDir, fromName, &st, AT_SYMLINK_NOFOLLOW) != 0) fail(errno, "Couldn't read", path);
    switch (st.st_mode & S_IFMT) {
    case S_IFDIR:
    case S_IFREG: {
        const bool folder = S_ISDIR(st.st_mode);
        // O_NONBLOCK: should the item have become a FIFO since the test,
        // opening it does not wait for a writer; the check below refuses it.
        FileDescriptor in(
            ::openat(fromDir, fromName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0)));
        if (!in) fail(errno, "Couldn't open", path);
        struct stat opened;
        if (::fstat(in.get(), &opened) != 0) fail(errno, "Couldn't read", path);
        if ((opened.st_mode & S_IFMT) != (st.st_mode & S_IFMT)) fail(EINVAL, "Couldn't copy", path);
        if (folder) return copyFolder(std::move(in), opened, fromName, toDir, toName, path, created, node, context);
        return copyRegular(std::move(in), opened, fromName, toDir, toName, path, created, node, context);
    }
    case S_IFLNK: {
        std::string target;
        try {
            target = readLinkAt(fromDir, fromName, static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0));
        } catch (const std::system_error& e) {
            fail(e.code().value(), "Couldn't read the link", path);
        }
        if (::symlinkat(target.c_str(), toDir, toName) != 0) fail(errno, "Couldn't create the copy of", path);
        if (created) *created = true;
        if (node) node->record(fromName, st);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(toDir, toName, times, AT_SYMLINK_NOFOLLOW);
        return;
    }
    default:
        // FIFOs, sockets and device nodes are recreated, never opened.
        if (::mknodat(toDir, toName, st.st_mode, st.st_rdev) != 0) fail(errno, "Couldn't create the copy of", path);
        if (created) *created = true;
        if (node) node->record(fromName, st);
        return;
    }
}

// Removes the entry `name` of folder `dir` and everything below it. With
// `ownCopy` the tree is a partial copy of ours: each folder is made
// writable before it is emptied, so that a read-only folder copied with its
// mode goes too.
void removeEntry(int dir, const char* name, const std::string& path, bool ownCopy = false) {
    if (::unlinkat(dir, name, 0) == 0) return;
    if (errno != EISDIR && errno != EPERM) fail(errno, "Couldn't remove", path);
    FileDescriptor folder(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) fail(errno, "Couldn't remove", path);
    if (ownCopy) ::fchmod(folder.get(), 0700);
    forEachEntry(folder.get(), path, "Couldn't remove", [&](const FolderEntry& child) {
        removeEntry(folder.get(), child.name.c_str(), join(path, child.name.c_str()), ownCopy);
    });
    if (::unlinkat(dir, name, AT_REMOVEDIR) != 0) fail(errno, "Couldn't remove", path);
}

// Removes what `node` lists of the entry `node.name` of folder `dir`, each
// item only while it is still the one that was copied. Returns whether the
// entry is gone; false when anything in it stayed.
bool removeCopiedEntry(int dir, const CopiedItems::Node& node, const std::string& path) {
    struct stat st;
    if (::fstatat(dir, node.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return true;
        fail(errno, "Couldn't remove", path);
    }
    if (!node.isSame(st)) return false;
    if (S_ISDIR(st.st_mode)) {
        FileDescriptor folder(::openat(dir, node.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder) fail(errno, "Couldn't remove", path);
        struct stat opened;
        if (::fstat(folder.get(), &opened) != 0 || !node.isSame(opened)) return false;
        bool all = true;
        for (const auto& child : node.children) {
            if (!removeCopiedEntry(folder.get(), child, join(path, child.name.c_str()))) all = false;
        }
        if (!all) return false;
        if (::unlinkat(dir, node.name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
        // Something new inside: it stays, and so does this folder.
        if (errno == ENOTEMPTY || errno == EEXIST) return false;
        fail(errno, "Couldn't remove", path);
    }
    if (::unlinkat(dir, node.name.c_str(), 0) == 0 || errno == ENOENT) return true;
    fail(errno, "Couldn't remove", path);
}

// Whether the regular files open as `a` and `b` hold the same bytes.
bool sameBytes(int a, int b, const std::string& path) {
    constexpr std::size_t chunk = 1 << 16;
    std::vector<char> first(chunk), second(chunk);
    auto readSome = [&](int fd, char* into, std::size_t most) {
        ssize_t n;
        while ((n = ::read(fd, into, most)) < 0 && errno == EINTR) {}
        if (n < 0) fail(errno, "Couldn't read", path);
        return static_cast<std::size_t>(n);
    };
    while (true) {
        const std::size_t n = readSome(a, first.data(), chunk);
        // Files of the same size: the second gives as much, unless it was
        // changed meanwhile (then they differ).
        std::size_t m = 0;
        while (m < n) {
            const std::size_t more = readSome(b, second.data() + m, n - m);
            if (more == 0) return false;
            m += more;
        }
        if (n == 0) return readSome(b, second.data(), chunk) == 0;
        if (std::memcmp(first.data(), second.data(), n) != 0) return false;
    }
}

// Records in `node` the entry `name` of the folder `dir` (the original) when
// the folder `copyDir` holds its like as `copyName`: the same kind, a file
// of the same bytes, a link to the same target, a device of the same
// number, a folder whose every entry has its like. False when it does not.
bool recordCopiedLike(int dir, const char* name, int copyDir, const char* copyName, const std::string& path,
                      CopiedItems::Node& node) {
    struct stat original, copy;
    if (::fstatat(dir, name, &original, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstatat(copyDir, copyName, &copy, AT_SYMLINK_NOFOLLOW) != 0 ||
        (original.st_mode & S_IFMT) != (copy.st_mode & S_IFMT)) {
        return false;
    }
    node.record(name, original);
    switch (original.st_mode & S_IFMT) {
    case S_IFREG: {
        if (original.st_size != copy.st_size) return false;
        const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        FileDescriptor a(::openat(dir, name, flags)), b(::openat(copyDir, copyName, flags));
        struct stat openedA, openedB;
        // What was opened is what was looked at, not something put there since.
        if (!a || !b || ::fstat(a.get(), &openedA) != 0 || ::fstat(b.get(), &openedB) != 0 || !node.isSame(openedA) ||
            openedB.st_ino != copy.st_ino || openedB.st_dev != copy.st_dev) {
            return false;
        }
        return sameBytes(a.get(), b.get(), path);
    }
    case S_IFLNK:
        return readLinkAt(dir, name, static_cast<std::size_t>(original.st_size)) ==
               readLinkAt(copyDir, copyName, static_cast<std::size_t>(copy.st_size));
    case S_IFCHR:
    case S_IFBLK:
        return original.st_rdev == copy.st_rdev;
    case S_IFDIR: {
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        FileDescriptor a(::openat(dir, name, flags)), b(::openat(copyDir, copyName, flags));
        struct stat opened;
        if (!a || !b || ::fstat(a.get(), &opened) != 0 || !node.isSame(opened)) return false;
        bool all = true;
        forEachEntry(a.get(), path, "Couldn't read the folder", [&](const FolderEntry& entry) {
            if (!all) return;
            node.children.emplace_back();
            all = recordCopiedLike(a.get(), entry.name.c_str(), b.get(), entry.name.c_str(),
                                   join(path, entry.name.c_str()), node.children.back());
        });
        return all;
    }
    default:
        // A FIFO or a socket holds nothing.
        return true;
    }
}

FileDescriptor openParent(const std::string& path) {
    FileDescriptor dir(::open(parentPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) fail(errno, "Couldn't open the folder of", path);
    return dir;
}

// Whether the folder `inner` is `outer` or lies below it, links resolved.
bool isSameOrInside(const std::string& inner, const std::string& outer) {
    char* a = ::realpath(inner.c_str(), nullptr);
    char* b = ::realpath(outer.c_str(), nullptr);
    bool inside = a != nullptr && b != nullptr && FileURL(a).isSameOrInside(FileURL(b));
    std::free(a);
    std::free(b);
    return inside;
}

bool statFollow(const FileURL& url, struct stat& st) {
    Seams::reachRead(url.path().c_str());
    return ::stat(url.path().c_str(), &st) == 0;
}

}  // namespace

[[noreturn]] void throwError(int error, std::string_view what, const FileURL& url) {
    throw std::system_error(error, std::generic_category(), std::string(what) + " “" + url.path() + "”");
}

bool exists(const FileURL& url) {
    struct stat st;
    return statFollow(url, st);
}

bool isDirectory(const FileURL& url) {
    struct stat st;
    return statFollow(url, st) && S_ISDIR(st.st_mode);
}

bool isRegularFile(const FileURL& url) {
    struct stat st;
    return statFollow(url, st) && S_ISREG(st.st_mode);
}

bool existsNoFollow(const FileURL& url) {
    struct stat st;
    return ::lstat(url.path().c_str(), &st) == 0;
}

bool isSymbolicLink(const FileURL& url) {
    struct stat st;
    return ::lstat(url.path().c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<ItemIdentity> identity(const FileURL& url) {
    struct stat st;
    if (::lstat(url.path().c_str(), &st) != 0) return std::nullopt;
    return ItemIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<ItemTrace> trace(const FileURL& url) {
    struct stat st;
    if (::lstat(url.path().c_str(), &st) != 0) return std::nullopt;
    ItemTrace found{{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}};
    if (S_ISREG(st.st_mode)) {
        found.type = ItemType::file;
    } else if (S_ISDIR(st.st_mode)) {
        found.type = ItemType::folder;
    } else if (S_ISLNK(st.st_mode)) {
        found.type = ItemType::link;
    }
    if (found.type == ItemType::file || found.type == ItemType::link)
        found.size = static_cast<std::uint64_t>(st.st_size);
    return found;
}

std::optional<FileURL> locate(const FileURL& url, const ItemIdentity& identity) {
    if (FileSystem::identity(url) == identity) return url;
    const FileURL folder = url.deletingLastPathComponent();
    std::vector<FolderEntry> entries;
    try {
        entries = listFolder(folder.path());
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    for (const auto& entry : entries) {
        FileURL candidate = folder.appending(entry.name);
        if (FileSystem::identity(candidate) == identity) return candidate;
    }
    return std::nullopt;
}

bool isSameItem(const FileURL& a, const FileURL& b) {
    struct stat first, second;
    return ::lstat(a.path().c_str(), &first) == 0 && ::lstat(b.path().c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void renameNoReplace(const FileURL& from, const FileURL& to) {
    if (::renameat2(AT_FDCWD, from.path().c_str(), AT_FDCWD, to.path().c_str(), RENAME_NOREPLACE) == 0) return;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without RENAME_NOREPLACE.
        renameNoReplaceFallback(from, to);
        return;
    }
    throw std::system_error(error, std::generic_category(),
                            "Couldn't move “" + from.path() + "” to “" + to.path() + "”");
}

void renameNoReplaceFallback(const FileURL& from, const FileURL& to) {
    const std::string& source = from.path();
    const std::string& target = to.path();
    auto failure = [&](int error) {
        return std::system_error(error, std::generic_category(), "Couldn't move “" + source + "” to “" + target + "”");
    };
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0) throw failure(errno);
    if (!S_ISDIR(st.st_mode)) {
        // A hard link is an atomic no-replace step for anything but a folder.
        if (::link(source.c_str(), target.c_str()) != 0) throw failure(errno);
        ::unlink(source.c_str());
        return;
    }
    // A folder renamed onto an empty folder replaces it. Claiming the name
    // with an exclusive mkdir first means the only folder that can be
    // replaced is the empty one made here.
    if (::mkdir(target.c_str(), 0700) != 0) throw failure(errno);
    if (::rename(source.c_str(), target.c_str()) == 0) return;
    int error = errno;
    // Something put into the claimed folder meanwhile makes it someone
    // else's: then it stays (the rmdir fails) and the name counts as taken.
    ::rmdir(target.c_str());
    throw failure(error == ENOTEMPTY ? EEXIST : error);
}

FileURL defaultStagingName(const FileURL& to) {
    return to.deletingLastPathComponent().appending(".marrowfen-copy-" + newUUIDString().substr(0, 8));
}

CopyRun::CopyRun(StagingName staging)
    : staging_(std::move(staging)), shared_(std::make_unique<Shared>(&finishCopiedFolder)) {}
CopyRun::CopyRun(CopyRun&&) noexcept = default;
CopyRun& CopyRun::operator=(CopyRun&&) noexcept = default;
CopyRun::~CopyRun() = default;

FileURL CopyRun::stagingFor(const FileURL& to) const {
    return staging_ ? staging_(to) : defaultStagingName(to);
}

void moveItem(const FileURL& from, const FileURL& to, CopyRun& run) {
    try {
        renameNoReplace(from, to);
        return;
    } catch (const std::system_error& e) {
        if (e.code().value() != EXDEV) throw;
    }
    CopiedItems copied = copyItem(from, to, run);  // removes its partial copy itself when it fails
    removeCopied(from, copied);                    // on failure the complete copy stays and the error is thrown
}

void moveItem(const FileURL& from, const FileURL& to) {
    CopyRun run;
    moveItem(from, to, run);
}

CopiedItems copyItem(const FileURL& from, const FileURL& to, CopyRun& run) {
    const std::string& source = from.path();
    const std::string& target = to.path();
    FileDescriptor fromDir = openParent(source);
    FileDescriptor toDir = openParent(target);
    std::string fromName = baseName(source), toName = baseName(target);
    struct stat st;
    if (::fstatat(fromDir.get(), fromName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        throwError(errno, "Couldn't read", from);
    }
    if (S_ISDIR(st.st_mode) && isSameOrInside(parentPath(target), source)) {
        throwError(EINVAL, "Couldn't copy a folder into itself:", from);
    }
    if (toName.size() > NAME_MAX) throwError(ENAMETOOLONG, "Couldn't create", to);
    if (::fstatat(toDir.get(), toName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        throwError(EEXIST, "Couldn't copy to", to);
    }
    struct stat folder;
    if (::fstat(toDir.get(), &folder) != 0) throwError(errno, "Couldn't open the folder of", to);
    // The staging name lies beside the destination, so that the finished
    // copy moves into place with a rename in the same folder.
    const FileURL staging = run.stagingFor(to);
    const std::string stagingName = baseName(staging.path());
    if (parentPath(staging.path()) != parentPath(target)) throwError(EINVAL, "Couldn't stage the copy to", to);
    CopyContext context{run, static_cast<std::uint64_t>(folder.st_dev), source, target,
                        hasDefaultACL(toDir.get()) ? std::nullopt : run.common().umask()};

    bool created = false;
    auto removeStaged = [&] {
        // Only a top item that we created (exclusively) is ours to remove;
        // when creating it failed, whatever is there belongs to someone else.
        if (!created) return;
        try {
            removeEntry(toDir.get(), stagingName.c_str(), staging.path(), true);
        } catch (const std::system_error&) {}
    };
    auto root = std::make_shared<CopiedItems::Node>();
    CopyRun::Shared& shared = run.common();
    try {
        copyEntry(fromDir.get(), fromName.c_str(), EntryType::unknown, toDir.get(), stagingName.c_str(), source,
                  &created, root.get(), context);
    } catch (const std::exception&) {
        // Kept for the run: its other threads stop, and finishAll rethrows it.
        shared.failWith(std::current_exception());
    }
    // Every file copied and every folder finished, or the first failure.
    try {
        shared.finishAll();
    } catch (const std::exception&) {
        removeStaged();
        throw;
    }
    // Complete now: into place under its name, never over anything.
    if (::renameat2(toDir.get(), stagingName.c_str(), toDir.get(), toName.c_str(), RENAME_NOREPLACE) != 0) {
        int error = errno;
        if (error == EINVAL || error == ENOSYS) {
            try {
                renameNoReplaceFallback(staging, to);
                return CopiedItems(std::move(root));
            } catch (const std::system_error& e) {
                error = e.code().value();
            }
        }
        removeStaged();
        throwError(error, error == EEXIST ? "Couldn't copy to" : "Couldn't create", to);
    }
    return CopiedItems(std::move(root));
}

CopiedItems copyItem(const FileURL& from, const FileURL& to) {
    CopyRun run;
    return copyItem(from, to, run);
}

void removeCopied(const FileURL& from, const CopiedItems& copied) {
    if (copied.root() == nullptr) return;
    Seams::reach(Seams::Step::removingCopied, Seams::nextCount(Seams::Step::removingCopied));
    const std::string& path = from.path();
    FileDescriptor dir = openParent(path);
    const bool complete = removeCopiedEntry(dir.get(), *copied.root(), path);
    if (!complete) {
        throw std::system_error(ENOTEMPTY, std::generic_category(),
                                "Copied “" + path + "”, but couldn't remove it completely");
    }
}

std::optional<CopiedItems> copiedLike(const FileURL& original, const FileURL& copy) {
    const std::string& path = original.path();
    FileDescriptor dir = openParent(path);
    FileDescriptor copyDir = openParent(copy.path());
    auto root = std::make_shared<CopiedItems::Node>();
    if (!recordCopiedLike(dir.get(), baseName(path).c_str(), copyDir.get(), baseName(copy.path()).c_str(), path,
                          *root)) {
        return std::nullopt;
    }
    return CopiedItems(std::move(root));
}

void removeItem(const FileURL& url) {
    const std::string& path = url.path();
    FileDescriptor dir = openParent(path);
    removeEntry(dir.get(), baseName(path).c_str(), path);
}

void removeOwnItem(const FileURL& url) {
    const std::string& path = url.path();
    FileDescriptor dir = openParent(path);
    removeEntry(dir.get(), baseName(path).c_str(), path, true);
}

void createFile(const FileURL& url, std::string_view contents, unsigned mode) {
    FileDescriptor out(::open(url.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!out) throwError(errno, "Couldn't create", url);
    size_t done = 0;
    while (done < contents.size()) {
        ssize_t n = ::write(out.get(), contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            out.reset();
            ::unlink(url.path().c_str());
            throwError(error, "Couldn't write", url);
        }
        done += static_cast<size_t>(n);
    }
}

void createDirectory(const FileURL& url, unsigned mode) {
    if (::mkdir(url.path().c_str(), mode) != 0) throwError(errno, "Couldn't create the folder", url);
}

FileURL createTemporaryDirectory(const FileURL& folder, std::string_view prefix) {
    std::string pattern = (folder.path() == "/" ? "" : folder.path()) + "/" + std::string(prefix) + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throwError(errno, "Couldn't create a temporary folder in", folder);
    return FileURL(std::move(pattern));
}

void createDirectories(const FileURL& url, unsigned mode) {
    FileURL standard = url.standardized();
    if (isDirectory(standard)) return;
    if (standard.path() != "/") createDirectories(standard.deletingLastPathComponent(), mode);
    if (::mkdir(standard.path().c_str(), mode) != 0 && !(errno == EEXIST && isDirectory(standard))) {
        throwError(errno, "Couldn't create the folder", standard);
    }
}

bool isPrivateDirectory(const FileURL& url) {
    FileDescriptor fd(::open(url.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    return fd && ::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

void createPrivateDirectory(const FileURL& url) {
    if (::mkdir(url.path().c_str(), 0700) != 0 && errno != EEXIST) {
        throwError(errno, "Couldn't create the folder", url);
    }
    if (!isPrivateDirectory(url)) throwError(EACCES, "Couldn't use the folder", url);
}

bool removeEmptyDirectory(const FileURL& url) {
    return ::rmdir(url.path().c_str()) == 0;
}

FileURL linkTarget(const FileURL& url) {
    FileURL current = url.standardized();
    // The kernel's own limit on links followed in one lookup; a loop ends
    // on the path it has reached, where writing then fails with ELOOP.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(current.path().c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string target;
        try {
            FileDescriptor folder = openParent(current.path());
            target = readLinkAt(folder.get(), baseName(current.path()).c_str(),
                                static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0));
        } catch (const std::system_error&) {
            return current;
        }
        if (target.empty()) return current;
        current = target.front() == '/' ? FileURL(target).standardized()
                                        : current.deletingLastPathComponent().appending(target).standardized();
    }
    return current;
}

namespace {

constexpr std::string_view atomicWriteSuffix = ".tmp";
constexpr std::size_t atomicWriteTokenLength = 8;

}  // namespace

void writeFileAtomically(const FileURL& url, std::string_view contents, unsigned mode, LinkHandling links) {
    const FileURL file = links == LinkHandling::follow ? linkTarget(url) : url;
    FileURL temporary = file.deletingLastPathComponent().appending("." + file.lastPathComponent() + "." +
                                                                   newUUIDString().substr(0, atomicWriteTokenLength) +
                                                                   std::string(atomicWriteSuffix));
    // Every failure names the file being saved, never the temporary one,
    // and leaves the old file as it was and no temporary file behind.
    try {
        createFile(temporary, contents, mode);  // removes its partial file itself
    } catch (const std::system_error& e) {
        throwError(e.code().value(), "Couldn't save", url);
    }
    auto discard = [&](int error) {
        ::unlink(temporary.path().c_str());
        throwError(error, "Couldn't save", url);
    };
    {
        FileDescriptor fd(::open(temporary.path().c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd) discard(errno);
        if (::fsync(fd.get()) != 0 && errno != EINVAL) discard(errno);
    }
    Seams::reach(Seams::Step::atomicWriteStaged, Seams::nextCount(Seams::Step::atomicWriteStaged));
    if (::rename(temporary.path().c_str(), file.path().c_str()) != 0) discard(errno);
}

void removeAtomicWriteLeftovers(const FileURL& url) {
    const std::string prefix = "." + url.lastPathComponent() + ".";
    std::vector<FolderEntry> entries;
    FileDescriptor folder;
    try {
        folder = openParent(url.path());
        entries = listFolder(folder.get());
    } catch (const std::system_error&) {
        return;
    }
    for (const FolderEntry& entry : entries) {
        const std::string& name = entry.name;
        if (name.size() != prefix.size() + atomicWriteTokenLength + atomicWriteSuffix.size()) continue;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name.compare(name.size() - atomicWriteSuffix.size(), atomicWriteSuffix.size(), atomicWriteSuffix) != 0) {
            continue;
        }
        const std::string_view token(name.data() + prefix.size(), atomicWriteTokenLength);
        if (!std::all_of(token.begin(), token.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            continue;
        }
        struct stat st;
        if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            ::unlinkat(folder.get(), name.c_str(), 0);
        }
    }
}

std::string readFile(const FileURL& url) {
    return readFile(url, std::numeric_limits<std::size_t>::max());
}

std::string readFile(const FileURL& url, std::size_t maxBytes) {
    // Opened non-blocking so a FIFO at the path cannot hang the caller; it is
    // refused below like every other item that is not a regular file.
    FileDescriptor in(::open(url.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!in) throwError(errno, "Couldn't open", url);
    struct stat st;
    if (::fstat(in.get(), &st) != 0) throwError(errno, "Couldn't read", url);
    if (!S_ISREG(st.st_mode)) throwError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "Couldn't read", url);
    ::fcntl(in.get(), F_SETFL, 0);
    std::string out;
    out.reserve(std::min(static_cast<std::size_t>(st.st_size), maxBytes));
    char buffer[65536];
    while (true) {
        // One byte past the cap is enough to know the file is too large.
        const std::size_t room = maxBytes - out.size();
        ssize_t n = ::read(in.get(), buffer, room < sizeof buffer ? room + 1 : sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            throwError(errno, "Couldn't read", url);
        }
        out.append(buffer, static_cast<size_t>(n));
        if (out.size() > maxBytes) throwError(EFBIG, "Couldn't read", url);
    }
    return out;
}

}  // namespace Platform::FileSystem
