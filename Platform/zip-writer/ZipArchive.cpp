// The zip writer: lists the source, compresses its files on every core
// (ParallelDeflate) and has libzip lay out the archive around the data.
//
// libzip takes each file's data from a source of ours that hands over
// deflated bytes as they are: the source says "deflated" before its data
// and, once all of it has been read, how it really is (deflated, or stored
// when the file did not shrink) with its CRC-32; libzip writes each entry's
// local header again after its data with those values, so every header
// holds the real sizes and no entry needs a data descriptor.

#include "Platform/ZipWriter.h"

#include "ParallelDeflate.h"
#include "Platform/DirectoryWalk.h"
#include "Platform/FileDescriptor.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace Platform::ZipWriter {

namespace {

[[noreturn]] void fail(int error, const std::string& what, const std::string& path) {
    throw std::system_error(error, std::generic_category(), what + " “" + path + "”");
}

// The names in a folder (without "." and ".."), in byte order.
std::vector<std::string> sortedNames(int folder, const std::string& path) {
    std::vector<std::string> names;
    try {
        for (FolderEntry& entry : listFolder(folder)) names.push_back(std::move(entry.name));
    } catch (const std::system_error& e) {
        fail(e.code().value(), "Couldn't read the folder", path);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// One entry of the archive as the listing saw it.
struct PlannedEntry {
    enum class Kind { folder, file, link };
    Kind kind;
    std::string name;  // in the archive; a folder's ends in "/"
    struct stat st;
    std::string linkTarget;
    std::size_t file = 0;  // a file's number among the compressor's files
};

// Lists what goes into the archive, in archive order: each folder before
// its contents, names in byte order within a folder.
class Listing {
public:
    Listing(dev_t archiveDevice, ino_t archiveInode) : archiveDevice_(archiveDevice), archiveInode_(archiveInode) {}

    // Adds the item `name` of the folder open at `dir` as `entryName` and,
    // for a folder, everything below it. `relativePath` leads to the item
    // from the folder the compressor reads below; `path` is for messages.
    void add(int dir, const char* name, const std::string& entryName, const std::string& relativePath,
             const std::string& path) {
        struct stat st;
        if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) fail(errno, "Couldn't read", path);
        if (st.st_dev == archiveDevice_ && st.st_ino == archiveInode_) return;  // the archive itself
        switch (st.st_mode & S_IFMT) {
        case S_IFDIR: {
            FileDescriptor folder(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (folder.get() < 0) fail(errno, "Couldn't open", path);
            entries.push_back({PlannedEntry::Kind::folder, entryName + "/", st, {}, 0});
            for (const auto& child : sortedNames(folder.get(), path)) {
                add(folder.get(), child.c_str(), entryName + "/" + child, relativePath + "/" + child,
                    path + "/" + child);
            }
            return;
        }
        case S_IFREG:
            entries.push_back({PlannedEntry::Kind::file, entryName, st, {}, files.size()});
            files.push_back({relativePath, path, static_cast<std::uint64_t>(st.st_size), st.st_dev, st.st_ino});
            return;
        case S_IFLNK: {
            std::string target;
            try {
                target = readLinkAt(dir, name, static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0));
            } catch (const std::system_error& e) {
                fail(e.code().value(), "Couldn't read the link", path);
            }
            entries.push_back({PlannedEntry::Kind::link, entryName, st, std::move(target), 0});
            return;
        }
        default:
            return;  // FIFOs, sockets, devices: a zip cannot hold them
        }
    }

    std::vector<PlannedEntry> entries;
    std::vector<DeflateInput> files;

private:
    dev_t archiveDevice_;
    ino_t archiveInode_;
};

// The archive file, written through a buffer. libzip writes each entry's
// header, its data, then seeks back to write the header again: the second
// write usually falls in the buffer.
class Output {
public:
    Output(int fd, std::string path) : fd_(fd), path_(std::move(path)), buffer_(capacity) { zip_error_init(&error_); }
    ~Output() { zip_error_fini(&error_); }

    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<Output*>(self)->handle(data, length, command);
    }

    // The error of a failed write, if any.
    int failure() const { return failure_; }

private:
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_STAT:
            // A new archive: libzip takes "not there" for "start empty".
            zip_error_set(&error_, ZIP_ER_READ, ENOENT);
            return -1;
        case ZIP_SOURCE_BEGIN_WRITE:
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_WRITE:
            return write(static_cast<const char*>(data), static_cast<std::size_t>(length))
                       ? static_cast<zip_int64_t>(length)
                       : -1;
        case ZIP_SOURCE_SEEK_WRITE: {
            auto* seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &error_);
            if (seek == nullptr) return -1;
            const zip_int64_t base = seek->whence == SEEK_SET   ? 0
                                     : seek->whence == SEEK_CUR ? static_cast<zip_int64_t>(position_)
                                                                : static_cast<zip_int64_t>(end_);
            if (base + seek->offset < 0) {
                zip_error_set(&error_, ZIP_ER_INVAL, 0);
                return -1;
            }
            position_ = static_cast<std::uint64_t>(base + seek->offset);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return static_cast<zip_int64_t>(position_);
        case ZIP_SOURCE_COMMIT_WRITE:
            return flush() ? 0 : -1;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_SEEK,
                                                  ZIP_SOURCE_TELL, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                  ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                                                  ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                                                  ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
        default:
            // Reading the archive back: never needed for a new one.
            zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    bool write(const char* data, std::size_t length) {
        const std::uint64_t bufferEnd = bufferStart_ + bufferLength_;
        if (position_ == bufferEnd && bufferLength_ + length <= capacity) {
            std::memcpy(buffer_.data() + bufferLength_, data, length);
            bufferLength_ += length;
        } else if (position_ >= bufferStart_ && position_ + length <= bufferEnd) {
            std::memcpy(buffer_.data() + (position_ - bufferStart_), data, length);
        } else {
            if (!flush()) return false;
            if (length >= capacity) {
                if (!writeAt(data, length, position_)) return false;
            } else {
                bufferStart_ = position_;
                std::memcpy(buffer_.data(), data, length);
                bufferLength_ = length;
            }
        }
        position_ += length;
        end_ = std::max(end_, position_);
        return true;
    }

    bool flush() {
        if (bufferLength_ > 0 && !writeAt(buffer_.data(), bufferLength_, bufferStart_)) return false;
        bufferStart_ = position_;
        bufferLength_ = 0;
        return true;
    }

    bool writeAt(const char* data, std::size_t length, std::uint64_t offset) {
        while (length > 0) {
            const ssize_t n = ::pwrite(fd_, data, length, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failure_ = n < 0 ? errno : ENOSPC;
                zip_error_set(&error_, ZIP_ER_WRITE, failure_);
                return false;
            }
            data += n;
            length -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
        }
        return true;
    }

    static constexpr std::size_t capacity = 1024 * 1024;

    int fd_;
    std::string path_;
    std::vector<char> buffer_;
    std::uint64_t bufferStart_ = 0;  // where the buffer's bytes go in the file
    std::size_t bufferLength_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t end_ = 0;
    int failure_ = 0;
    zip_error_t error_;
};

// The data of one file for libzip, taken from the compressor.
class FileData {
public:
    FileData(ParallelDeflate& deflate, std::size_t file, std::uint64_t size, std::exception_ptr& failure)
        : deflate_(deflate), file_(file), size_(size), failure_(failure) {
        zip_error_init(&error_);
    }
    ~FileData() { zip_error_fini(&error_); }
    FileData(const FileData&) = delete;
    FileData& operator=(const FileData&) = delete;

    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<FileData*>(self)->handle(data, length, command);
    }

private:
    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_READ:
            return read(static_cast<char*>(data), static_cast<std::size_t>(length));
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
            if (st == nullptr) return -1;
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD;
            st->size = size_;
            // Deflated data until all of it has been read; then what it is.
            st->comp_method = ZIP_CM_DEFLATE;
            if (finished_) {
                const DeflateOutcome outcome = deflate_.outcome(file_);
                st->comp_method = outcome.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
                st->crc = outcome.crc;
                st->valid |= ZIP_STAT_CRC;
            }
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error_, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    zip_int64_t read(char* out, std::size_t length) {
        std::size_t copied = 0;
        try {
            while (copied < length && !finished_) {
                if (piece_.empty()) {
                    piece_ = deflate_.next(file_);
                    if (piece_.empty()) {
                        finished_ = true;
                        break;
                    }
                }
                const std::size_t n = std::min(length - copied, piece_.size());
                std::memcpy(out + copied, piece_.data(), n);
                piece_.remove_prefix(n);
                copied += n;
            }
        } catch (const std::system_error& error) {
            if (!failure_) failure_ = std::current_exception();
            zip_error_set(&error_, ZIP_ER_READ, error.code().value());
            return -1;
        } catch (...) {
            if (!failure_) failure_ = std::current_exception();
            zip_error_set(&error_, ZIP_ER_MEMORY, 0);
            return -1;
        }
        return static_cast<zip_int64_t>(copied);
    }

    ParallelDeflate& deflate_;
    std::size_t file_;
    std::uint64_t size_;
    std::exception_ptr& failure_;
    std::string_view piece_;
    bool finished_ = false;
    zip_error_t error_;
};

// Little-endian fields of the extra blocks.
void put16(std::vector<zip_uint8_t>& out, unsigned value) {
    out.push_back(static_cast<zip_uint8_t>(value));
    out.push_back(static_cast<zip_uint8_t>(value >> 8));
}
void put32(std::vector<zip_uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The extended timestamp (modification and access time) and the Unix owner
// of an entry, as the archives this writer made before carried them, in the
// local and the central header alike.
void addUnixFields(zip_t* archive, zip_uint64_t index, const struct stat& st, const std::string& path) {
    std::vector<zip_uint8_t> times{0x03};
    put32(times, static_cast<std::uint32_t>(st.st_mtim.tv_sec));
    put32(times, static_cast<std::uint32_t>(st.st_atim.tv_sec));
    std::vector<zip_uint8_t> owner{0x01, 0x04};
    put32(owner, static_cast<std::uint32_t>(st.st_uid));
    owner.push_back(0x04);
    put32(owner, static_cast<std::uint32_t>(st.st_gid));
    for (auto [id, data] : {std::pair{0x5455, &times}, std::pair{0x7875, &owner}}) {
        if (zip_file_extra_field_set(archive, index, static_cast<zip_uint16_t>(id), ZIP_EXTRA_FIELD_NEW, data->data(),
                                     static_cast<zip_uint16_t>(data->size()), ZIP_FL_LOCAL | ZIP_FL_CENTRAL) != 0) {
            throw std::system_error(EINVAL, std::generic_category(),
                                    std::string(zip_strerror(archive)) + " “" + path + "”");
        }
    }
}

struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Writes the listed entries to the archive open at `fd`.
void writeEntries(int fd, const std::string& archivePath, int folderFd, const std::string& sourcePath,
                  Listing& listing) {
    if (listing.entries.empty()) {
        // libzip makes no archive without entries; an empty zip is its end
        // record alone.
        static constexpr char endRecord[22] = {'P', 'K', 5, 6};
        try {
            writeAll(fd, std::string_view(endRecord, sizeof endRecord));
        } catch (const std::system_error& e) {
            fail(e.code().value(), "Couldn't write", archivePath);
        }
        return;
    }

    const std::size_t fileCount = listing.files.size();
    ParallelDeflate deflate(folderFd, std::move(listing.files), std::max(1u, std::thread::hardware_concurrency()));
    std::exception_ptr readFailure;
    Output output(fd, archivePath);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_function_create(Output::callback, &output, &error);
    zip_t* opened = target ? zip_open_from_source(target, ZIP_CREATE | ZIP_EXCL, &error) : nullptr;
    if (opened == nullptr) {
        const std::string text = zip_error_strerror(&error);
        if (target) zip_source_free(target);
        zip_error_fini(&error);
        throw std::system_error(EIO, std::generic_category(), text + " “" + archivePath + "”");
    }
    zip_error_fini(&error);
    std::unique_ptr<zip_t, ArchiveDiscarder> archive(opened);
    auto libraryFailure = [&](const std::string& path) {
        throw std::system_error(EIO, std::generic_category(),
                                std::string(zip_strerror(archive.get())) + " “" + path + "”");
    };

    std::vector<std::unique_ptr<FileData>> data;
    data.reserve(fileCount);
    for (const PlannedEntry& entry : listing.entries) {
        const std::string& path =
            entry.kind == PlannedEntry::Kind::file ? deflate.input(entry.file).displayPath : sourcePath;
        zip_int64_t index;
        if (entry.kind == PlannedEntry::Kind::folder) {
            index = zip_dir_add(archive.get(), entry.name.c_str(), ZIP_FL_ENC_GUESS);
        } else {
            zip_source_t* source;
            if (entry.kind == PlannedEntry::Kind::link) {
                source = zip_source_buffer(archive.get(), entry.linkTarget.data(), entry.linkTarget.size(), 0);
            } else {
                data.push_back(
                    std::make_unique<FileData>(deflate, entry.file, deflate.input(entry.file).size, readFailure));
                source = zip_source_function(archive.get(), FileData::callback, data.back().get());
            }
            if (source == nullptr) libraryFailure(path);
            index = zip_file_add(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_GUESS);
            if (index < 0) zip_source_free(source);
        }
        if (index < 0) libraryFailure(path);
        const auto at = static_cast<zip_uint64_t>(index);
        // Folders and links are stored; a file's data says itself how it is.
        if ((entry.kind != PlannedEntry::Kind::file &&
             zip_set_file_compression(archive.get(), at, ZIP_CM_STORE, 0) != 0) ||
            zip_file_set_external_attributes(archive.get(), at, 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(entry.st.st_mode) << 16) != 0 ||
            zip_file_set_mtime(archive.get(), at, entry.st.st_mtim.tv_sec, 0) != 0) {
            libraryFailure(path);
        }
        addUnixFields(archive.get(), at, entry.st, path);
    }

    if (zip_close(archive.get()) != 0) {
        if (readFailure) std::rethrow_exception(readFailure);
        if (output.failure() != 0) fail(output.failure(), "Couldn't write", archivePath);
        libraryFailure(archivePath);
    }
    archive.release();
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
        Listing listing(archiveStat.st_dev, archiveStat.st_ino);
        std::string parent = from.deletingLastPathComponent().path();
        std::string name = from.lastPathComponent();
        FileDescriptor dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() < 0) fail(errno, "Couldn't open", parent);
        struct stat st;
        if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            fail(errno, "Couldn't read", from.path());
        if (keepParent || !S_ISDIR(st.st_mode)) {
            listing.add(dir.get(), name.c_str(), name, name, from.path());
        } else {
            FileDescriptor folder(::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (folder.get() < 0) fail(errno, "Couldn't open", from.path());
            for (const auto& child : sortedNames(folder.get(), from.path())) {
                listing.add(folder.get(), child.c_str(), child, name + "/" + child, from.path() + "/" + child);
            }
        }
        writeEntries(out, archive.path(), dir.get(), from.path(), listing);
    } catch (...) {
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
