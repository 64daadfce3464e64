#pragma once
// File operations that never replace an existing item.
//
// Every function here creates its destination exclusively (renameat2 with
// RENAME_NOREPLACE, O_CREAT|O_EXCL, mkdir): when something is already at the
// destination the call fails with EEXIST and nothing is touched. Copies and
// removals never follow symbolic links and never open FIFOs or devices.
// Failures are thrown as std::system_error carrying the errno and a text
// naming the item, the platform's own error as callers show it.

#include "Platform/FileURL.h"
#include "Platform/ItemStatus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace Platform::FileSystem {

// Whether an item is at the path; both follow symbolic links, so a dangling
// link does not exist and a link to a folder is a folder.
bool exists(const FileURL& url);
bool isDirectory(const FileURL& url);
// Whether a regular file is at the path, following symbolic links (not a
// folder, FIFO, device or socket).
bool isRegularFile(const FileURL& url);
// Whether anything, a dangling link included, is at the path itself.
bool existsNoFollow(const FileURL& url);
bool isSymbolicLink(const FileURL& url);
// Whether two paths hold one and the same item (same device and inode),
// links not followed: on a file system that ignores letter case "a.txt" and
// "A.txt" are one item, elsewhere two. False when either path holds nothing.
bool isSameItem(const FileURL& a, const FileURL& b);

// Which item a path holds (device and inode, links not followed), so that
// the item can be found again under another name.
struct ItemIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const ItemIdentity&, const ItemIdentity&) = default;
};
// The identity of the item at the path; nullopt when nothing is there.
std::optional<ItemIdentity> identity(const FileURL& url);

// What kind of item a path holds, links not followed.
enum class ItemType { file, folder, link, other };
// An item's identity with what tells it from another item when the identity
// alone cannot: a volume mounted again may come back under another device
// number, its items keeping their inodes, kinds and sizes.
struct ItemTrace {
    ItemIdentity identity;
    ItemType type = ItemType::other;
    std::uint64_t size = 0;  // bytes of a file, of a link's target path; 0 otherwise
    friend bool operator==(const ItemTrace&, const ItemTrace&) = default;
};
// The trace of the item at the path; nullopt when nothing is there.
std::optional<ItemTrace> trace(const FileURL& url);

// Renames within one file system; throws EEXIST when `to` is taken and EXDEV
// across file systems.
void renameNoReplace(const FileURL& from, const FileURL& to);
// What renameNoReplace does on a file system without no-replace renames
// (some network and FUSE file systems): anything but a folder is hard-linked
// to `to` (refused when taken) and unlinked at `from`; a folder first claims
// `to` with an exclusive mkdir and is then renamed onto that empty folder,
// so that no folder that was already there, empty or not, is replaced.
// Callable on any file system, so that it can be tested anywhere.
void renameNoReplaceFallback(const FileURL& from, const FileURL& to);

// Where a copy is written until it is complete: given the copy's
// destination, a hidden location in the same folder that nothing holds. The
// copy is renamed from there to its destination (no-replace) only once its
// data, times and attributes are all written, so a process killed half-way
// leaves no partial copy under the destination's name, only a hidden item
// that whoever chose the name can find and remove.
using StagingName = std::function<FileURL(const FileURL& to)>;

// The staging name used when the caller chooses none:
// ".marrowfen-copy-<8 random hex digits>" in the folder of `to`.
FileURL defaultStagingName(const FileURL& to);

// One run of copies (the items of one job): how each copy is staged, and
// what the copies of the run share. Whether a pair of file systems clones
// files (FICLONE) is asked with the first file and remembered, so a file
// system that cannot clone is not asked again for every file. Large files
// of a folder are copied side by side by a few worker threads, started with
// the run's first such file and ended with the run, while the thread that
// walks the tree goes on with the rest (and copies queued files itself
// while it waits). Used from one thread at a time.
class CopyRun {
public:
    explicit CopyRun(StagingName staging = {});
    CopyRun(CopyRun&&) noexcept;
    CopyRun& operator=(CopyRun&&) noexcept;
    ~CopyRun();

    // The staging location for a copy to `to`.
    FileURL stagingFor(const FileURL& to) const;

    // What the copies of the run share; the copy code defines it.
    struct Shared;
    Shared& common() { return *shared_; }

private:
    StagingName staging_;
    std::unique_ptr<Shared> shared_;
};

// Moves an item: a no-replace rename on one file system; across file
// systems a complete copy (staged as `run` says), then removal of what was
// copied (removeCopied). When the copy fails only the partial copy is
// removed; when the source cannot be removed completely the complete copy
// is kept and the error thrown.
void moveItem(const FileURL& from, const FileURL& to, CopyRun& run);
void moveItem(const FileURL& from, const FileURL& to);

// What one copy read: every item of the source tree it copied, as the item
// was when it was read (device, inode, kind; for files also size and
// modification time). Lets the source be removed afterwards without
// touching what another program put there, or changed, in the meantime.
class CopiedItems {
public:
    struct Node;
    CopiedItems();
    explicit CopiedItems(std::shared_ptr<const Node> root);
    const Node* root() const { return root_.get(); }

private:
    std::shared_ptr<const Node> root_;
};

// Copies an item and everything below it to `to`, which must not exist.
// The copy is written under the staging name `run` gives and renamed to
// `to` (no-replace: EEXIST when something took `to` meanwhile) once it is
// complete. Keeps modes, access and modification times and user extended
// attributes; copies links as links, recreates FIFOs and device nodes
// without opening them. A folder is never copied into itself or below
// itself (EINVAL). On failure the partial copy is removed and the error
// thrown. A name that is too long for the file system is reported against
// `to`, the name that could not be made; an error in writing a copy (a full
// volume) names the copy as it would be named once complete, an error in
// reading names the item read.
CopiedItems copyItem(const FileURL& from, const FileURL& to, CopyRun& run);
// The same in a run of its own, staged under defaultStagingName.
CopiedItems copyItem(const FileURL& from, const FileURL& to);

// Removes from `from` exactly the items `copied` lists, each only while it
// is still the item that was copied; anything new or changed since stays,
// and so do the folders that hold it. Throws ENOTEMPTY ("Copied “<from>”,
// but couldn't remove it completely") when anything stayed; an item that is
// gone already counts as removed.
void removeCopied(const FileURL& from, const CopiedItems& copied);

// What a move killed between its copy and removeCopied left to remove:
// when `copy` holds the like of the item at `original` and of everything
// below it (links not followed: the same kind, a file the same bytes, a
// link the same target, a device the same number; `copy` may hold more),
// the items of `original` as removeCopied takes them, so that it removes
// each only while it is still what was compared. nullopt when anything of
// `original` has no like at `copy`. Reads every file of `original` and its
// like; throws when a folder or file compared cannot be read.
std::optional<CopiedItems> copiedLike(const FileURL& original, const FileURL& copy);

// Removes an item and, for a folder, everything below it, never following a
// link out of the tree. A missing item is an error (ENOENT).
void removeItem(const FileURL& url);
// Removes an item that this program made itself (a temporary folder, a
// staging copy) and everything below it: each folder is made writable
// before it is emptied, so that read-only folders copied with their modes
// go too.
void removeOwnItem(const FileURL& url);

// Creates a file holding `contents`; throws EEXIST when the path is taken.
// A file that cannot be written completely is removed again.
void createFile(const FileURL& url, std::string_view contents, unsigned mode = 0644);
// Creates one folder; throws EEXIST when the path is taken.
void createDirectory(const FileURL& url, unsigned mode = 0755);
// Creates a folder and any missing parents; an existing folder is fine.
void createDirectories(const FileURL& url, unsigned mode = 0755);
// Creates a folder open to its owner only (mode 0700) in an existing folder,
// or accepts one that is there: a real folder (not a symbolic link) of this
// user that no group or other user may enter. Anything else at the path
// throws EACCES, so that nothing another user can reach is taken for ours.
void createPrivateDirectory(const FileURL& url);
// Whether `url` is such a folder.
bool isPrivateDirectory(const FileURL& url);
// Removes the folder at `url` when it is empty; false when it is not (or
// cannot be removed), with nothing changed.
bool removeEmptyDirectory(const FileURL& url);
// Creates a new, empty folder in `folder` named `prefix` and six random
// characters, open to its owner only (mkdtemp), and returns it; throws when
// it cannot be made.
FileURL createTemporaryDirectory(const FileURL& folder, std::string_view prefix);

// Replaces `url` with `contents` atomically: written to a temporary file
// ".<name>.<8 hex digits>.tmp" in the same folder, flushed, then renamed
// over the old file. For the program's own files (settings, caches), never
// for the user's items. With LinkHandling::follow a symbolic link at `url`
// stays a link and the file it leads to (through any chain of links, made
// when missing) is the one replaced; with noFollow the link itself is
// replaced by the file.
void writeFileAtomically(const FileURL& url, std::string_view contents, unsigned mode = 0644,
                         LinkHandling links = LinkHandling::noFollow);
// What writeFileAtomically(url, ..., LinkHandling::follow) writes: `url`,
// or for a symbolic link the file at the end of its chain of links.
FileURL linkTarget(const FileURL& url);
// Removes the temporary files that writeFileAtomically leaves beside `url`
// when the process is killed between writing and renaming. Only for files
// no other process is writing at the same moment. Errors are ignored.
void removeAtomicWriteLeftovers(const FileURL& url);

// Reads a whole regular file, following links; throws on failure. Opened
// without blocking, so a FIFO at the path is refused rather than waited on.
std::string readFile(const FileURL& url);
// The same for a file that may hold at most `maxBytes`: a larger one is
// refused with EFBIG, having read no more than one byte past the cap.
std::string readFile(const FileURL& url, std::size_t maxBytes);

// The error thrown by these functions: errno plus "<what> “<path>”".
[[noreturn]] void throwError(int error, std::string_view what, const FileURL& url);

}  // namespace Platform::FileSystem
