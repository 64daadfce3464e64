#pragma once
// Reading folders through directory file descriptors.
//
// DirectoryReader lists one open folder with getdents64 through one large
// buffer, giving each name with the type the listing reports (d_type), so a
// caller needs no stat for entries whose type is known.
//
// listFolder reads one folder's entries, the one listing the rest of the
// code uses; readLinkAt reads a link's target relative to its folder.
//
// walkTree visits every entry below a folder. It opens each folder relative
// to its parent (openat), reads the attributes of each entry relative to its
// folder (fstatat), never builds a path string per entry and never follows a
// symbolic link. Every error it meets is reported and the walk goes on. It
// can walk on several threads: the calling thread starts alone, and once it
// has seen enough entries it starts the others and hands them whole
// subtrees (folders it has listed but not entered yet, shallowest first)
// whenever one of them runs out of work. Every entry is visited exactly
// once whichever thread visits it, so sums over a walk do not depend on the
// number of threads.
//
// Errors: the listing functions throw std::system_error with the errno and
// the failing call; walkTree hands each error to its visitor instead.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// An entry's type as the folder listing reports it.
enum class EntryType : std::uint8_t { unknown, directory, symbolicLink, regular, other };

class DirectoryReader {
public:
    struct Entry {
        std::string_view name;  // valid until the next call of next()
        EntryType type;
    };

    explicit DirectoryReader(std::size_t bufferSize = 256 * 1024);
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;
    ~DirectoryReader();

    // Starts listing the folder open at `fd` (not owned) from its current
    // position.
    void start(int fd);
    // The next entry; false at the end of the listing or after a failed
    // read ("." and ".." are skipped).
    bool next(Entry& entry);
    // The errno of the failed read that ended the listing, 0 when none.
    int error() const { return error_; }

private:
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    int fd_ = -1;
    int error_ = 0;
    bool ended_ = true;
};

// One entry of a folder listing.
struct FolderEntry {
    std::string name;
    EntryType type;  // as the listing reports it; `unknown` where it does not
};

// The entries of the folder open at `fd` (not owned), "." and ".." left out,
// in listing order, read from the descriptor's current position. Throws
// std::system_error with the errno of the failed read.
std::vector<FolderEntry> listFolder(int fd);
// The entries of the folder at `path` (a link at `path` itself is followed).
// Throws std::system_error with the errno of the failed open or read.
std::vector<FolderEntry> listFolder(const std::string& path);

// The target of the symbolic link `name` in the folder open at `folderFd`.
// `sizeHint` is the size lstat reported; a link that grew since is read
// again with a larger buffer, so its target is never cut short. Throws
// std::system_error with the errno of the failed readlinkat.
std::string readLinkAt(int folderFd, const char* name, std::size_t sizeHint);

// What the walk knows about one entry.
struct WalkEntry {
    int folderFd;           // the entry's folder, open for *at() calls during the visit
    std::string_view name;  // the entry's name in that folder
    std::size_t depth;      // 1 for the entries of the walked folder itself
    // Which of the walk's threads visits the entry, from 0 (the calling
    // thread) to WalkOptions::threads - 1; a thread keeps its number for the
    // whole walk, so a visitor can keep one tally per number.
    std::size_t worker;
    // False when the attributes could not be read; the fields below are then
    // false and 0.
    bool attributesRead;
    bool isDirectory;  // a folder, not a link to one
    bool isSymbolicLink;
    // Logical bytes and allocated bytes (512-byte blocks); 0 for folders,
    // whose sizes the walk does not read.
    std::int64_t size;
    std::int64_t allocated;
};

// With more than one thread, entry() and error() are called from several
// threads at once (entry() never at once for the same `worker`).
class WalkVisitor {
public:
    virtual ~WalkVisitor() = default;
    // One entry; return false to stop the walk (on every thread) at once.
    virtual bool entry(const WalkEntry& entry) = 0;
    // A folder that could not be opened or read to the end, or a folder that
    // changed identity while the walk had to reopen it. `errorCode` is the errno.
    virtual void error(int errorCode) = 0;
};

struct WalkOptions {
    // The most folder descriptors the walk holds open at once, shared out
    // among its threads (at least 4 each). Deeper trees close their
    // shallowest folders (never a thread's first one) and reopen them,
    // checking that they are still the same folders, when the walk comes
    // back up.
    std::size_t maxOpenFolders = 256;
    // Size of each thread's listing buffer.
    std::size_t bufferSize = 256 * 1024;
    // The most threads the walk uses, the calling thread included. With 1,
    // or in a tree too small to reach `entriesBeforeThreads`, or one without
    // subfolders to hand out, the calling thread walks alone.
    std::size_t threads = 1;
    // The entries the calling thread visits alone before it starts the
    // other threads.
    std::size_t entriesBeforeThreads = 1000;
};

enum class WalkEnd {
    finished,    // every entry was visited
    stopped,     // the visitor returned false
    notStarted,  // the folder itself could not be opened (see errorCode)
};

struct WalkResult {
    WalkEnd end;
    int errorCode = 0;  // errno when notStarted
};

// Visits every entry below the folder at `path` (following a link at `path`
// itself, none below it). On each thread, each folder's entries are visited
// in listing order before that thread enters its subfolders, so one listing
// buffer serves a thread's whole walk. Returns once every thread is done.
WalkResult walkTree(const std::string& path, WalkVisitor& visitor, const WalkOptions& options = {});

}  // namespace Platform
