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
// next is ready first. The reader walks the listed folders in archive order
// and waits only for a folder it reaches that is not listed yet. Threads are
// started as folders wait to be listed, up to the number asked, and end
// once the whole tree is listed.
//
// The archive itself (told by its device and inode) is left out, and so are
// FIFOs, sockets and devices, which a zip cannot hold; they are never
// opened.
//
// Errors: std::system_error naming the item ("Couldn't read “…”", "Couldn't
// open “…”", "Couldn't read the folder “…”", "Couldn't read the link “…”"),
// thrown where the reader reaches the item: the first error in archive order,
// whichever thread met it first.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace Platform::ZipWriter {

// One entry of the archive as the listing saw it.
struct ListedEntry {
    enum class Kind { folder, file, link };
    Kind kind;
    std::string name;          // in the archive; a folder's ends in "/"
    std::string relativePath;  // below the folder the listing was given
    std::string path;          // the path that messages show
    struct stat st;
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
    // threads, leaving out the archive (`archiveDevice`, `archiveInode`).
    // Reads the item's own attributes before it returns; throws when that
    // fails.
    ParallelListing(int parentFd, const std::string& name, const std::string& path, TopFolder top, dev_t archiveDevice,
                    ino_t archiveInode, std::size_t threads);
    // Stops the threads (after the folder each is listing) and joins them.
    ~ParallelListing();
    ParallelListing(const ParallelListing&) = delete;
    ParallelListing& operator=(const ParallelListing&) = delete;

    // The next entry in archive order; nothing after the last. Throws the
    // error of the item it reaches.
    std::optional<ListedEntry> next();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Platform::ZipWriter
