#include "ParallelListing.h"

#include "OpenBeneath.h"
#include "Platform/DirectoryWalk.h"
#include "Platform/FileDescriptor.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

namespace Platform::ZipWriter {

namespace {

[[noreturn]] void fail(int error, const std::string& what, const std::string& path) {
    throw std::system_error(error, std::generic_category(), what + " “" + path + "”");
}

ItemStatus statusOf(const struct stat& st) {
    return {st.st_mode, st.st_uid, st.st_gid,         static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0)),
            st.st_dev,  st.st_ino, st.st_mtim.tv_sec, st.st_atim.tv_sec};
}

// What a zip holds an item as, or nothing for what it cannot hold (FIFOs,
// sockets, devices).
std::optional<ListedEntry::Kind> kindOf(std::uint32_t mode) {
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return ListedEntry::Kind::folder;
    case S_IFREG:
        return ListedEntry::Kind::file;
    case S_IFLNK:
        return ListedEntry::Kind::link;
    default:
        return std::nullopt;
    }
}

// The target of the link `name` in the folder open at `fd`, shown as `path`.
std::string linkTarget(int fd, const char* name, const ItemStatus& status, const std::string& path) {
    try {
        return readLinkAt(fd, name, static_cast<std::size_t>(status.size));
    } catch (const std::system_error& e) {
        fail(e.code().value(), "Couldn't read the link", path);
    }
}

// One item of a listed folder, its name (and a link's target) in the
// folder's `bytes`.
struct Item {
    ItemStatus status;
    std::uint32_t linkLength;
    std::uint16_t nameLength;
    ListedEntry::Kind kind;
};

struct Folder {
    std::string entryPrefix;   // what the names of its items start with: "" or "Photos/"
    std::string relativePath;  // below the folder the listing was given
    std::string path;          // for messages

    // Written by whoever lists the folder, read by the reader once `state`
    // is `listed` under the listing's lock.
    std::vector<Item> items;                          // in byte order of their names
    std::string bytes;                                // each item's name, then a link's target
    std::vector<std::unique_ptr<Folder>> subfolders;  // of the items that are folders, in order
    std::exception_ptr error;                         // met after the last of `items`

    // Under the listing's lock:
    enum class State { waiting, listing, listed } state = State::waiting;
    std::list<Folder*>::iterator queued;  // its place among the waiting, while it waits
};

std::unique_ptr<Folder> folderFor(std::string entryPrefix, std::string relativePath, std::string path) {
    auto folder = std::make_unique<Folder>();
    folder->entryPrefix = std::move(entryPrefix);
    folder->relativePath = std::move(relativePath);
    folder->path = std::move(path);
    return folder;
}

}  // namespace

struct ParallelListing::State {
    int parentFd;
    dev_t archiveDevice;
    ino_t archiveInode;
    std::size_t maxThreads;
    std::size_t lookAhead;
    std::size_t resumeAt;  // where threads held back by the look-ahead start again

    std::optional<ListedEntry> topEntry;  // handed out first

    std::mutex mutex;
    std::condition_variable work;        // threads waiting for a folder to list
    std::condition_variable listed;      // the reader waiting for a folder, or for the threads to settle
    std::list<Folder*> waiting;          // folders to list, the next first
    std::size_t busy = 0;                // folders being listed
    std::atomic<std::size_t> ahead = 0;  // entries listed and not handed out
    bool heldBack = false;               // the threads wait for the reader to take a quarter of the look-ahead
    bool stopping = false;
    std::vector<std::thread> threads;

    // The reader's walk: the folders it is in, each with its next item, the
    // next of its bytes and its next subfolder. A folder is freed as its
    // frame ends.
    struct Frame {
        std::unique_ptr<Folder> folder;
        std::size_t next = 0;
        std::size_t bytesAt = 0;
        std::size_t nextSubfolder = 0;
    };
    std::vector<Frame> walk;

    bool isArchive(const struct stat& st) const { return st.st_dev == archiveDevice && st.st_ino == archiveInode; }
    void run();
    void listCatching(Folder& folder);
    void list(Folder& folder);
    void finishListing(Folder& folder);
    void waitUntilListed(Folder& folder);
    void handedOut();
};

void ParallelListing::State::run() {
    for (;;) {
        Folder* folder;
        {
            std::unique_lock lock(mutex);
            for (;;) {
                // With nothing waiting and nothing being listed, nothing more can come.
                if (stopping || (waiting.empty() && busy == 0)) {
                    work.notify_all();
                    return;
                }
                if (!waiting.empty() && !heldBack) {
                    if (ahead.load() < lookAhead) break;
                    heldBack = true;
                    listed.notify_all();
                }
                work.wait(lock);
            }
            folder = waiting.front();
            waiting.pop_front();
            folder->state = Folder::State::listing;
            ++busy;
        }
        listCatching(*folder);
        finishListing(*folder);
    }
}

void ParallelListing::State::listCatching(Folder& folder) {
    try {
        list(folder);
    } catch (...) {
        // Boundary of one folder's listing, on a listing thread or the
        // reader's: the error is the folder's, thrown to the reader after
        // the items listed before it.
        folder.error = std::current_exception();
    }
}

void ParallelListing::State::list(Folder& folder) {
    FileDescriptor fd(openBeneath(parentFd, folder.relativePath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) fail(errno, "Couldn't open", folder.path);
    std::vector<std::string> names;
    std::size_t nameBytes = 0;
    try {
        for (FolderEntry& entry : listFolder(fd.get())) {
            nameBytes += entry.name.size();
            names.push_back(std::move(entry.name));
        }
    } catch (const std::system_error& e) {
        fail(e.code().value(), "Couldn't read the folder", folder.path);
    }
    std::sort(names.begin(), names.end());
    folder.items.reserve(names.size());
    folder.bytes.reserve(nameBytes);
    for (const std::string& name : names) {
        struct stat st;
        if (::fstatat(fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            fail(errno, "Couldn't read", folder.path + "/" + name);
        }
        if (isArchive(st)) continue;
        const std::optional<ListedEntry::Kind> kind = kindOf(st.st_mode);
        if (!kind) continue;
        Item item{statusOf(st), 0, static_cast<std::uint16_t>(name.size()), *kind};
        if (*kind == ListedEntry::Kind::link) {
            const std::string target = linkTarget(fd.get(), name.c_str(), item.status, folder.path + "/" + name);
            folder.bytes += name;
            folder.bytes += target;
            item.linkLength = static_cast<std::uint32_t>(target.size());
        } else {
            folder.bytes += name;
        }
        if (*kind == ListedEntry::Kind::folder) {
            folder.subfolders.push_back(
                folderFor(folder.entryPrefix + name + "/", folder.relativePath + "/" + name, folder.path + "/" + name));
        }
        folder.items.push_back(item);
    }
}

void ParallelListing::State::finishListing(Folder& folder) {
    // Once it is marked listed the reader may walk the folder and free it:
    // nothing of it is read after that.
    const bool found = !folder.subfolders.empty();
    bool treeListed;
    {
        std::lock_guard lock(mutex);
        // Its subfolders are listed next, in order, before those that waited.
        const auto front = waiting.begin();
        for (const std::unique_ptr<Folder>& subfolder : folder.subfolders) {
            subfolder->queued = waiting.insert(front, subfolder.get());
        }
        ahead += folder.items.size();
        folder.state = Folder::State::listed;
        treeListed = --busy == 0 && waiting.empty();
    }
    listed.notify_all();
    // Work for the others, or the end for all of them.
    if (found || treeListed) work.notify_all();
}

void ParallelListing::State::waitUntilListed(Folder& folder) {
    std::unique_lock lock(mutex);
    // No thread has taken it: the reader lists it rather than wait, also
    // when the threads are held back by the look-ahead.
    const bool listHere = folder.state == Folder::State::waiting;
    if (listHere) {
        waiting.erase(folder.queued);
        folder.state = Folder::State::listing;
        ++busy;
    }
    // A thread more while folders wait for one.
    if (threads.size() < maxThreads && waiting.size() > threads.size() - std::min(threads.size(), busy)) {
        try {
            threads.emplace_back([this] { run(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked: those that started list the rest,
            // and the reader lists what it reaches first.
        }
    }
    if (listHere) {
        lock.unlock();
        listCatching(folder);
        finishListing(folder);
        return;
    }
    listed.wait(lock, [&] { return folder.state == Folder::State::listed; });
}

void ParallelListing::State::handedOut() {
    // The threads held back by the look-ahead start again once a quarter of
    // it is taken, not for each entry. The lock orders the wake after a
    // thread's look at `ahead`, so none misses it.
    if (ahead.fetch_sub(1) - 1 == resumeAt) {
        {
            std::lock_guard lock(mutex);
            heldBack = false;
        }
        work.notify_all();
    }
}

ParallelListing::ParallelListing(int parentFd, const std::string& name, const std::string& path, TopFolder top,
                                 dev_t archiveDevice, ino_t archiveInode, std::size_t threads, std::size_t lookAhead)
    : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.parentFd = parentFd;
    state.archiveDevice = archiveDevice;
    state.archiveInode = archiveInode;
    state.maxThreads = std::max<std::size_t>(1, threads);
    state.lookAhead = std::max<std::size_t>(1, lookAhead);
    state.resumeAt = state.lookAhead - state.lookAhead / 4 - 1;
    struct stat st;
    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) fail(errno, "Couldn't read", path);
    if (state.isArchive(st)) return;
    const std::optional<ListedEntry::Kind> kind = kindOf(st.st_mode);
    if (!kind) return;
    ListedEntry entry{*kind, name, name, path, statusOf(st), {}};
    if (*kind == ListedEntry::Kind::link) entry.linkTarget = linkTarget(parentFd, name.c_str(), entry.status, path);
    if (*kind == ListedEntry::Kind::folder) {
        entry.name += "/";
        auto folder = folderFor(top == TopFolder::entry ? entry.name : std::string(), name, path);
        folder->queued = state.waiting.insert(state.waiting.end(), folder.get());
        state.walk.push_back({std::move(folder)});
    }
    if (*kind != ListedEntry::Kind::folder || top == TopFolder::entry) state.topEntry = std::move(entry);
}

ParallelListing::~ParallelListing() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->work.notify_all();
    for (std::thread& thread : state_->threads) thread.join();
}

std::optional<ListedEntry> ParallelListing::next() {
    State& state = *state_;
    if (state.topEntry) {
        std::optional<ListedEntry> top = std::move(state.topEntry);
        state.topEntry.reset();
        return top;
    }
    while (!state.walk.empty()) {
        State::Frame& frame = state.walk.back();
        Folder& folder = *frame.folder;
        if (frame.next == 0) state.waitUntilListed(folder);
        if (frame.next == folder.items.size()) {
            if (folder.error) std::rethrow_exception(folder.error);
            state.walk.pop_back();
            continue;
        }
        const Item& item = folder.items[frame.next++];
        const std::string_view name(folder.bytes.data() + frame.bytesAt, item.nameLength);
        ListedEntry entry{item.kind, folder.entryPrefix, folder.relativePath, folder.path, item.status, {}};
        entry.name += name;
        entry.relativePath += '/';
        entry.relativePath += name;
        entry.path += '/';
        entry.path += name;
        frame.bytesAt += item.nameLength;
        if (item.kind == ListedEntry::Kind::link) {
            entry.linkTarget.assign(folder.bytes, frame.bytesAt, item.linkLength);
            frame.bytesAt += item.linkLength;
        }
        state.handedOut();
        if (item.kind == ListedEntry::Kind::folder) {
            entry.name += '/';
            // The walk goes into the folder next; `frame` is not used after.
            std::unique_ptr<Folder> subfolder = std::move(folder.subfolders[frame.nextSubfolder++]);
            state.walk.push_back({std::move(subfolder)});
        }
        return entry;
    }
    return std::nullopt;
}

std::size_t ParallelListing::settledLookAhead() {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    // Threads are started only as the reader waits: with none, nothing more
    // is listed ahead.
    state.listed.wait(
        lock, [&] { return state.busy == 0 && (state.waiting.empty() || state.heldBack || state.threads.empty()); });
    return state.ahead.load();
}

}  // namespace Platform::ZipWriter
