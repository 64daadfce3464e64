#pragma once
// Listing what goes into an archive on several threads, handed out in
// archive order: each folder before its contents, the names within a
// folder in byte order.
//
// One thread lists a whole folder: it opens the folder below the folder the
// listing was given without following any symbolic link, reads and sorts
// its names, and reads each item's attributes (and a link's target) without
// following a link. The folders it finds are queued first, in order, so the
// threads list the tree about in archive order and what the reader needs
// next is ready first. The reader walks the listed folders in archive order;
// a folder it reaches that no thread has taken yet it lists itself, one
// that a thread is listing it waits for. Threads are started as folders
// wait to be listed, up to the number asked, and end once the whole tree is
// listed.
//
// The threads list ahead of the reader by a bounded number of entries: they
// take no new folder while that many are listed and not yet handed out
// (a folder is listed whole, so one large folder may hold more), and start
// again once the reader has taken a quarter of them. A folder keeps its
// items compactly (their names and link targets in one string, a fixed
// record each) and is freed once the reader has walked past it, so what the
// listing holds does not grow with the tree, only with its widest folder.
//
// The archive itself (told by its device and inode) is left out, and so are
// FIFOs, sockets and devices, which a zip cannot hold; they are never
// opened.
//
// Errors: std::system_error naming the item ("Couldn't read “…”", "Couldn't
// open “…”", "Couldn't read the folder “…”", "Couldn't read the link “…”"),
// thrown where the reader reaches the item: the first error in archive order,
// whichever thread met it first.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Platform::ZipWriter {

// What the listing keeps of an item's attributes (read without following
// a link).
struct ItemStatus {
    std::uint32_t mode = 0;  // type and permission bits
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::uint64_t size = 0;  // of a file; of a link, the length of its target
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t modified = 0;  // seconds since 1970
    std::int64_t accessed = 0;
};

// One entry of the archive as the listing saw it.
struct ListedEntry {
    enum class Kind : std::uint8_t { folder, file, link };
    Kind kind = Kind::file;
    std::string name;          // in the archive; a folder's ends in "/"
    std::string relativePath;  // below the folder the listing was given
    std::string path;          // the path that messages show
    ItemStatus status;
    std::string linkTarget;
};

// Whether a folder at the top is an entry itself ("Photos/", "Photos/a.jpg")
// or only its contents are ("a.jpg"). An item at the top that is not a
// folder is its own entry either way.
enum class TopFolder { entry, contentsOnly };

class ParallelListing {
public:
    // Lists the item `name` of the folder open at `parentFd` (not owned; it
    // must stay open), shown as `path` in messages, on up to `threads`
    // threads, leaving out the archive (`archiveDevice`, `archiveInode`),
    // at most about `lookAhead` entries ahead of the reader. Reads the
    // item's own attributes before it returns; throws when that fails.
    ParallelListing(int parentFd, const std::string& name, const std::string& path, TopFolder top, dev_t archiveDevice,
                    ino_t archiveInode, std::size_t threads, std::size_t lookAhead = defaultLookAhead);
    // Stops the threads (after the folder each is listing) and joins them.
    ~ParallelListing();
    ParallelListing(const ParallelListing&) = delete;
    ParallelListing& operator=(const ParallelListing&) = delete;

    // The next entry in archive order; nothing after the last. Throws the
    // error of the item it reaches; nothing more comes after that.
    std::optional<ListedEntry> next();

    // Waits until the threads have listed all they may ahead of the reader
    // for now, and returns how many entries are listed and not yet handed
    // out: fewer than `lookAhead` plus the items of one folder per thread.
    // For tests; the reader's thread only.
    std::size_t settledLookAhead();

    // Entries the writer's listing may hold ahead of it: a few times what
    // the compressor takes ahead (a window of small files), and a few
    // megabytes at most.
    static constexpr std::size_t defaultLookAhead = 32 * 1024;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Platform::ZipWriter
