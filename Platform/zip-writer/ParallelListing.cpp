#include "ParallelListing.h"

#include "OpenBeneath.h"
#include "Platform/DirectoryWalk.h"
#include "Platform/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace Platform::ZipWriter {

namespace {

[[noreturn]] void fail(int error, const std::string& what, const std::string& path) {
    throw std::system_error(error, std::generic_category(), what + " “" + path + "”");
}

struct Folder;

// One item of a listed folder; a folder item has the listing of its own.
struct Item {
    ListedEntry entry;
    std::unique_ptr<Folder> folder;
};

struct Folder {
    std::string entryPrefix;   // what the names of its items start with: "" or "Photos/"
    std::string relativePath;  // below the folder the listing was given
    std::string path;          // for messages
    // Written by the thread that lists the folder, read by the reader once
    // `listed` is set under the state's lock.
    std::vector<Item> items;   // in byte order of their names
    std::exception_ptr error;  // met after the last of `items`
    bool listed = false;
};

// An entry for the item `name` with attributes `st` in the folder open at
// `fd`, or nothing for what a zip cannot hold. Throws when a link cannot be
// read.
std::optional<Item> itemFor(int fd, const char* name, const struct stat& st, const std::string& entryName,
                            std::string relativePath, std::string path) {
    switch (st.st_mode & S_IFMT) {
    case S_IFDIR: {
        auto folder = std::make_unique<Folder>();
        folder->entryPrefix = entryName + "/";
        folder->relativePath = relativePath;
        folder->path = path;
        return Item{{ListedEntry::Kind::folder, folder->entryPrefix, std::move(relativePath), std::move(path), st, {}},
                    std::move(folder)};
    }
    case S_IFREG:
        return Item{{ListedEntry::Kind::file, entryName, std::move(relativePath), std::move(path), st, {}}, nullptr};
    case S_IFLNK: {
        std::string target;
        try {
            target = readLinkAt(fd, name, static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0));
        } catch (const std::system_error& e) {
            fail(e.code().value(), "Couldn't read the link", path);
        }
        return Item{
            {ListedEntry::Kind::link, entryName, std::move(relativePath), std::move(path), st, std::move(target)},
            nullptr};
    }
    default:
        return std::nullopt;  // FIFOs, sockets, devices
    }
}

}  // namespace

struct ParallelListing::State {
    int parentFd;
    dev_t archiveDevice;
    ino_t archiveInode;
    std::size_t maxThreads;

    std::optional<ListedEntry> topEntry;  // handed out first
    std::unique_ptr<Folder> topFolder;

    std::mutex mutex;
    std::condition_variable work;    // threads waiting for a folder to list
    std::condition_variable listed;  // the reader waiting for a folder
    std::deque<Folder*> waiting;     // folders to list, the next first
    std::size_t busy = 0;            // threads listing a folder
    bool stopping = false;
    std::vector<std::thread> threads;

    // The reader's walk: the folders it is in, each with its next item.
    struct Frame {
        Folder* folder;
        std::size_t next = 0;
    };
    std::vector<Frame> walk;

    bool isArchive(const struct stat& st) const { return st.st_dev == archiveDevice && st.st_ino == archiveInode; }
    void run();
    void list(Folder& folder);
    void waitUntilListed(Folder& folder);
};

void ParallelListing::State::run() {
    for (;;) {
        Folder* folder;
        {
            std::unique_lock lock(mutex);
            work.wait(lock, [&] { return stopping || !waiting.empty() || busy == 0; });
            // With nothing waiting and nobody listing, nothing more can come.
            if (stopping || waiting.empty()) {
                work.notify_all();
                return;
            }
            folder = waiting.front();
            waiting.pop_front();
            ++busy;
        }
        try {
            list(*folder);
        } catch (...) {
            // Boundary of a listing thread's task: the error is the folder's,
            // thrown to the reader after the items listed before it.
            folder->error = std::current_exception();
        }
        std::vector<Folder*> found;
        for (Item& item : folder->items) {
            if (item.folder) found.push_back(item.folder.get());
        }
        bool treeListed;
        {
            std::lock_guard lock(mutex);
            folder->listed = true;
            waiting.insert(waiting.begin(), found.begin(), found.end());
            treeListed = --busy == 0 && waiting.empty();
        }
        listed.notify_one();
        // Work for the others, or the end for all of them.
        if (!found.empty() || treeListed) work.notify_all();
    }
}

void ParallelListing::State::list(Folder& folder) {
    FileDescriptor fd(openBeneath(parentFd, folder.relativePath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) fail(errno, "Couldn't open", folder.path);
    std::vector<std::string> names;
    try {
        for (FolderEntry& entry : listFolder(fd.get())) names.push_back(std::move(entry.name));
    } catch (const std::system_error& e) {
        fail(e.code().value(), "Couldn't read the folder", folder.path);
    }
    std::sort(names.begin(), names.end());
    folder.items.reserve(names.size());
    for (const std::string& name : names) {
        std::string path = folder.path + "/" + name;
        struct stat st;
        if (::fstatat(fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) fail(errno, "Couldn't read", path);
        if (isArchive(st)) continue;
        std::optional<Item> item = itemFor(fd.get(), name.c_str(), st, folder.entryPrefix + name,
                                           folder.relativePath + "/" + name, std::move(path));
        if (item) folder.items.push_back(std::move(*item));
    }
}

void ParallelListing::State::waitUntilListed(Folder& folder) {
    std::unique_lock lock(mutex);
    // A thread more while folders wait for one.
    if (threads.size() < maxThreads && waiting.size() > threads.size() - std::min(threads.size(), busy)) {
        try {
            threads.emplace_back([this] { run(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked: those that started list the rest.
            if (threads.empty()) throw;
        }
    }
    listed.wait(lock, [&] { return folder.listed; });
}

ParallelListing::ParallelListing(int parentFd, const std::string& name, const std::string& path, TopFolder top,
                                 dev_t archiveDevice, ino_t archiveInode, std::size_t threads)
    : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.parentFd = parentFd;
    state.archiveDevice = archiveDevice;
    state.archiveInode = archiveInode;
    state.maxThreads = std::max<std::size_t>(1, threads);
    struct stat st;
    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) fail(errno, "Couldn't read", path);
    if (state.isArchive(st)) return;
    std::optional<Item> item = itemFor(parentFd, name.c_str(), st, name, name, path);
    if (!item) return;
    if (item->folder) {
        state.topFolder = std::move(item->folder);
        if (top == TopFolder::contentsOnly) state.topFolder->entryPrefix.clear();
        state.waiting.push_back(state.topFolder.get());
        state.walk.push_back({state.topFolder.get()});
    }
    if (!state.topFolder || top == TopFolder::entry) state.topEntry = std::move(item->entry);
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
        Item& item = folder.items[frame.next++];
        if (item.folder) state.walk.push_back({item.folder.get()});
        return std::move(item.entry);
    }
    return std::nullopt;
}

}  // namespace Platform::ZipWriter
