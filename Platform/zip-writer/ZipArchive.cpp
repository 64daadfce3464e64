// The zip writer: lists the source (ParallelListing) and compresses its
// files on every core (ParallelDeflate) while the listing goes on, and lays
// out the archive (ZipLayout) as the data comes, entry after entry.
//
// The writer keeps up to a window's worth of listed files ahead of the one
// it writes, so the threads compress ahead of it, and of each entry it has
// written only what the central directory needs (CentralDirectory). Each
// file's local header is written before its data with what is known then
// and written again over itself once the data is all there: its method
// (deflated, or stored when the file did not shrink), CRC-32 and sizes, so
// every local header holds the real values and no entry needs a data
// descriptor.

#include "Platform/ZipWriter.h"

#include "ArchiveOutput.h"
#include "CentralDirectory.h"
#include "ParallelDeflate.h"
#include "ParallelListing.h"
#include "Platform/FileDescriptor.h"
#include "ZipLayout.h"

#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <malloc.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Platform::ZipWriter {

namespace {

[[noreturn]] void fail(int error, const std::string& what, const std::string& path) {
    throw std::system_error(error, std::generic_category(), what + " “" + path + "”");
}

// Writes the entries of one archive in order, and its central directory.
class EntryWriter {
public:
    EntryWriter(ArchiveOutput& output, ParallelDeflate& deflate) : output_(output), deflate_(deflate) {}

    // Appends a folder or a link.
    void addItem(const ListedEntry& entry) {
        const bool link = entry.kind == ListedEntry::Kind::link;
        const std::string_view data = link ? std::string_view(entry.linkTarget) : std::string_view();
        EntryRecord record = recordFor(entry, entry.path);
        record.crc = static_cast<std::uint32_t>(libdeflate_crc32(0, data.data(), data.size()));
        record.size = record.compressedSize = data.size();
        header_.clear();
        appendLocalHeader(header_, record, LocalSizes::classic);
        output_.append(header_);
        output_.append(data);
        finish(record, LocalSizes::classic);
    }

    // Appends file `file` of the compressor, whose data may still be coming
    // (the entry's paths were handed to the compressor).
    void addFile(const ListedEntry& entry, std::size_t file) {
        const DeflateInput& input = deflate_.input(file);
        EntryRecord record = recordFor(entry, input.displayPath);
        record.size = input.size;
        const LocalSizes sizes =
            ParallelDeflate::largestData(record.size) >= classicLimit ? LocalSizes::zip64 : LocalSizes::classic;
        header_.clear();
        appendLocalHeader(header_, record, sizes);
        output_.append(header_);
        for (std::string_view piece; !(piece = deflate_.next(file)).empty();) {
            output_.append(piece);
            record.compressedSize += piece.size();
        }
        const DeflateOutcome outcome = deflate_.finishFile(file);
        record.method = outcome.stored ? Method::stored : Method::deflated;
        record.crc = outcome.crc;
        header_.clear();
        appendLocalHeader(header_, record, sizes);
        output_.rewrite(record.localOffset, header_);
        finish(record, sizes);
    }

    // Appends the central directory and the end records.
    void close() {
        const std::uint64_t offset = output_.position();
        std::string headers;
        central_.forEach([&](const EntryRecord& record, LocalSizes sizes) {
            appendCentralHeader(headers, record, sizes);
            if (headers.size() >= centralPiece) {
                output_.append(headers);
                headers.clear();
            }
        });
        output_.append(headers);
        std::string end;
        appendEnd(end, central_.entries(), offset, output_.position() - offset);
        output_.append(end);
        output_.flush();
    }

private:
    // The record of `entry` at the end of the archive (`path` for messages).
    EntryRecord recordFor(const ListedEntry& entry, const std::string& path) {
        if (entry.name.size() > 0xFFFF) fail(ENAMETOOLONG, "Couldn't add", path);
        const ItemStatus& status = entry.status;
        EntryRecord record;
        record.name = entry.name;
        record.localOffset = output_.position();
        record.attributes = entryAttributes(status.mode, status.uid, status.gid, status.modified, status.accessed);
        return record;
    }

    void finish(const EntryRecord& record, LocalSizes sizes) { central_.add(record, sizes); }

    ArchiveOutput& output_;
    ParallelDeflate& deflate_;
    std::string header_;
    CentralDirectory central_;
    // The central headers go to the output in pieces of about this size.
    static constexpr std::size_t centralPiece = 64 * 1024;
};

// One listed entry waiting to be written, with its number among the files.
struct Pending {
    ListedEntry entry;
    std::size_t file = 0;
};

// The most entries listed ahead of the one being written: twice the small
// files a window holds (each costs it 4 KiB at least).
constexpr std::size_t pendingEntries = 2 * ParallelDeflate::window / 4096;

// Writes the entries of `listing` to the archive open at `fd`, compressing
// the files below `folderFd` on `threads` threads.
void writeEntries(int fd, const std::string& archivePath, int folderFd, ParallelListing& listing, std::size_t threads) {
    ArchiveOutput output(fd, archivePath);
    ParallelDeflate deflate(folderFd, threads);
    EntryWriter writer(output, deflate);

    // The files listed ahead of the writer, by what they cost of the
    // compressor's window: a window's worth keeps every thread busy. Folders
    // and links between them wait their turn, up to a number of entries, so
    // that a tree of folders alone is not held either.
    std::deque<Pending> pending;
    std::uint64_t ahead = 0;
    auto writeFirst = [&] {
        Pending& first = pending.front();
        if (first.entry.kind == ListedEntry::Kind::file) {
            writer.addFile(first.entry, first.file);
            ahead -= ParallelDeflate::windowCost(first.entry.status.size);
        } else {
            writer.addItem(first.entry);
        }
        pending.pop_front();
    };
    while (std::optional<ListedEntry> entry = listing.next()) {
        Pending& added = pending.emplace_back(Pending{std::move(*entry)});
        if (added.entry.kind == ListedEntry::Kind::file) {
            const ItemStatus& status = added.entry.status;
            added.file = deflate.add({std::move(added.entry.relativePath), std::move(added.entry.path), status.size,
                                      status.device, status.inode});
            ahead += ParallelDeflate::windowCost(status.size);
        }
        while (ahead > ParallelDeflate::window || pending.size() > pendingEntries) writeFirst();
    }
    deflate.finish();
    while (!pending.empty()) writeFirst();
    writer.close();
}

}  // namespace

void write(const FileURL& source, const FileURL& archive, bool keepParent) {
    FileURL from = source.standardized();
    int out = ::open(archive.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) fail(errno, "Couldn't create", archive.path());
    FileDescriptor outFd(out);
    try {
        struct stat archiveStat;
        if (::fstat(out, &archiveStat) != 0) fail(errno, "Couldn't read", archive.path());
        std::string parent = from.deletingLastPathComponent().path();
        FileDescriptor dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() < 0) fail(errno, "Couldn't open", parent);
        const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
        ParallelListing listing(dir.get(), from.lastPathComponent(), from.path(),
                                keepParent ? TopFolder::entry : TopFolder::contentsOnly, archiveStat.st_dev,
                                archiveStat.st_ino, threads);
        writeEntries(out, archive.path(), dir.get(), listing, threads);
    } catch (const std::exception&) {
        ::unlink(archive.path().c_str());
        throw;
    }
}

CommandResult runArchiverArguments(const std::vector<std::string>& arguments) {
    auto usage = [](const std::string& text) { return CommandResult{64, text + "\n"}; };
    if (arguments.size() < 4 || arguments[0] != "-c" || arguments[1] != "-k") {
        return usage("Only \"-c -k [options] source archive\" is supported.");
    }
    bool keepParent = false;
    for (size_t i = 2; i + 2 < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--keepParent") {
            keepParent = true;
        } else if (option != "--norsrc" && option != "--noextattr" && option != "--noacl") {
            return usage("Unsupported option " + option + ".");
        }
    }
    const std::string& source = arguments[arguments.size() - 2];
    const std::string& archive = arguments.back();
    if (source.empty() || source[0] != '/' || archive.empty() || archive[0] != '/') {
        return usage("The source and the archive must be absolute paths.");
    }
    try {
        write(FileURL(source), FileURL(archive), keepParent);
    } catch (const std::system_error& e) {
        return CommandResult{1, std::string(e.what()) + "\n"};
    } catch (const std::bad_alloc&) {
        return CommandResult{1, "Not enough memory to write the archive.\n"};
    }
    return {};
}

int programMain(int argc, char** argv) {
    // Freed memory is kept for the next files instead of being handed back
    // to the system and faulted in and zeroed again: the threads allocate
    // and free the buffers of thousands of files. The process lives for one
    // archive, so keeping it costs nothing afterwards.
    ::mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    ::mallopt(M_TOP_PAD, 1024 * 1024);
    ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandResult result = runArchiverArguments(arguments);
    std::fputs(result.standardError.c_str(), stderr);
    return result.exitStatus;
}

}  // namespace Platform::ZipWriter
