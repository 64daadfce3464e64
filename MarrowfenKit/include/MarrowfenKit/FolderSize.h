#pragma once
// How much space an item takes: bytes on disk, bytes of content, and the
// files and folders inside it; with the texts the size panel shows.
//
// Nothing here throws: what cannot be read is counted as unreadable.

#include "Platform/FileURL.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace MarrowfenKit {

// The measured size of one item.
struct SizeResult {
    Platform::FileURL url;        // the measured item
    std::int64_t allocated = 0;   // bytes occupied on disk
    std::int64_t logical = 0;     // bytes of content
    std::int64_t files = 0;       // files counted; symbolic links count as files
    std::int64_t folders = 0;     // folders below the item; the item itself does not count
    std::int64_t unreadable = 0;  // entries whose attributes could not be read, plus walk errors
    bool cancelled = false;       // the walk stopped early because the cancellation test said so

    // Every count zero, not cancelled: the placeholder shown while measuring.
    explicit SizeResult(Platform::FileURL url) : url(std::move(url)) {}
    SizeResult(Platform::FileURL url, std::int64_t allocated, std::int64_t logical, std::int64_t files,
               std::int64_t folders)
        : url(std::move(url)), allocated(allocated), logical(logical), files(files), folders(folders) {}

    // Identity: the measured item's path.
    const std::string& id() const { return url.path(); }

    friend bool operator==(const SizeResult&, const SizeResult&) = default;
};

namespace FolderSize {

// Asked on the measuring threads; true stops the walk. A large folder is
// walked on several threads, which may ask at the same time, so the test
// must be safe to call from any thread.
using CancellationTest = std::function<bool()>;

// Measures the item at `url`; never throws. A missing item gives unreadable 1.
// A file (or a link to one) counts as one file with its own sizes. A folder
// is walked completely: hidden items and the insides of packages count,
// links count as files and are never followed (a file with several hard
// links counts once per link, as its every name is an entry), and every
// error the walk meets adds to `unreadable` while the walk goes on.
//
// A small folder is walked on the calling thread alone; a large one on
// every core, with the same totals to the byte. Each walking thread asks
// `cancelled` before its 500th, 1000th, ... entry; when it answers true the
// result is marked cancelled and holds the totals of the entries counted
// before (on the calling thread alone: exactly the entries before that one).
SizeResult measure(const Platform::FileURL& url, const CancellationTest& cancelled);

// A byte count in the file manager's file-size style ("Zero KB", "12 KB",
// "1.5 MB"), in the user's locale or the given ICU locale.
std::string text(std::int64_t bytes);
std::string text(std::int64_t bytes, std::string_view locale);

// "1 file" or "<n> files", then " in 1 folder" or " in <n> folders" when
// there are folders, then " (<n> unreadable)" when some were; counts of
// files and folders grouped in the user's locale or the given ICU locale.
std::string summary(const SizeResult& result);
std::string summary(const SizeResult& result, std::string_view locale);

}  // namespace FolderSize

}  // namespace MarrowfenKit
