#pragma once
// Reads a zip archive back with libarchive, for checking what was written.

#include <archive.h>
#include <archive_entry.h>

#include <clocale>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace TestSupport {

struct ZipEntry {
    std::string name;
    mode_t type = 0;  // S_IFREG, S_IFDIR, S_IFLNK
    mode_t permissions = 0;
    time_t modified = 0;
    std::string contents;  // a file's bytes
    std::string linkTarget;
};

// How the archive is read: from its central directory, or as a stream from
// its front, entry by entry, with nothing but each local header to go by
// (as readers of a pipe do).
enum class ZipReading { seeking, streaming };

// The entries in archive order; `ok` is false when the archive is unreadable.
inline std::vector<ZipEntry> readZip(const std::string& path, bool* ok = nullptr,
                                     ZipReading reading = ZipReading::seeking) {
    // libarchive hands out UTF-8 names only where the C library's character
    // type is UTF-8.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::vector<ZipEntry> entries;
    struct archive* a = archive_read_new();
    if (reading == ZipReading::streaming) {
        archive_read_support_format_zip_streamable(a);
    } else {
        archive_read_support_format_zip_seekable(a);
    }
    bool good = archive_read_open_filename(a, path.c_str(), 65536) == ARCHIVE_OK;
    struct archive_entry* e = nullptr;
    int rc = ARCHIVE_OK;
    // A warning is only about converting names to the current locale.
    while (good && ((rc = archive_read_next_header(a, &e)) == ARCHIVE_OK || rc == ARCHIVE_WARN)) {
        ZipEntry entry;
        const char* utf8 = archive_entry_pathname_utf8(e);
        const char* raw = archive_entry_pathname(e);
        entry.name = utf8 ? utf8 : raw ? raw : "";
        entry.type = archive_entry_filetype(e);
        entry.permissions = archive_entry_perm(e);
        entry.modified = archive_entry_mtime(e);
        if (const char* link = archive_entry_symlink(e)) entry.linkTarget = link;
        char buffer[8192];
        la_ssize_t n;
        while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0)
            entry.contents.append(buffer, static_cast<size_t>(n));
        if (n < 0) good = false;
        entries.push_back(std::move(entry));
    }
    if (rc != ARCHIVE_EOF) good = false;
    archive_read_free(a);
    if (ok) *ok = good;
    return entries;
}

}  // namespace TestSupport
