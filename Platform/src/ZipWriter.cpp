#include "Platform/ZipWriter.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Platform::ZipWriter {

namespace {

[[noreturn]] void fail(int error, const std::string& what, const std::string& path) {
    throw std::system_error(error, std::generic_category(), what + " “" + path + "”");
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// The names in a folder (without "." and ".."), in byte order.
std::vector<std::string> sortedNames(int folder, const std::string& path) {
    int dupFd = ::dup(folder);
    DIR* d = dupFd < 0 ? nullptr : ::fdopendir(dupFd);
    if (d == nullptr) {
        if (dupFd >= 0) ::close(dupFd);
        fail(errno, "Couldn't open", path);
    }
    std::unique_ptr<DIR, int (*)(DIR*)> closer(d, ::closedir);
    std::vector<std::string> names;
    errno = 0;
    while (struct dirent* entry = ::readdir(d)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        names.emplace_back(n);
        errno = 0;
    }
    if (errno != 0) fail(errno, "Couldn't read the folder", path);
    std::sort(names.begin(), names.end());
    return names;
}

// One archive being written to an open descriptor.
class Writer {
public:
    Writer(int fd, const std::string& archivePath, const struct stat& archiveStat)
        : archive_(archive_write_new()), entry_(archive_entry_new()), archivePath_(archivePath),
          archiveDevice_(archiveStat.st_dev), archiveInode_(archiveStat.st_ino) {
        if (archive_write_set_format_zip(archive_) != ARCHIVE_OK ||
            archive_write_set_options(archive_, "zip:hdrcharset=UTF-8") != ARCHIVE_OK ||
            archive_write_open_fd(archive_, fd) != ARCHIVE_OK) {
            libraryFailure(archivePath_);
        }
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() {
        archive_entry_free(entry_);
        archive_write_free(archive_);
    }

    // Adds the item `name` of folder `dir` as `entryName` and, for a
    // folder, everything below it.
    void add(int dir, const char* name, const std::string& entryName, const std::string& path) {
        struct stat st;
        if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) fail(errno, "Couldn't read", path);
        if (st.st_dev == archiveDevice_ && st.st_ino == archiveInode_) return;  // the archive itself
        switch (st.st_mode & S_IFMT) {
        case S_IFDIR: {
            Fd folder(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (folder.get() < 0) fail(errno, "Couldn't open", path);
            header(entryName, st, AE_IFDIR, path);
            for (const auto& child : sortedNames(folder.get(), path)) {
                add(folder.get(), child.c_str(), entryName + "/" + child, path + "/" + child);
            }
            return;
        }
        case S_IFREG: {
            // O_NONBLOCK: should the item have become a FIFO since, opening
            // it does not wait for a writer; fstat then refuses it.
            Fd file(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (file.get() < 0) fail(errno, "Couldn't open", path);
            struct stat now;
            if (::fstat(file.get(), &now) != 0) fail(errno, "Couldn't read", path);
            if (!S_ISREG(now.st_mode)) return;
            header(entryName, now, AE_IFREG, path);
            copyData(file.get(), now.st_size, path);
            return;
        }
        case S_IFLNK: {
            std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
            ssize_t n = ::readlinkat(dir, name, target.data(), target.size());
            if (n < 0) fail(errno, "Couldn't read the link", path);
            target.resize(static_cast<size_t>(n));
            header(entryName, st, AE_IFLNK, path, &target);
            return;
        }
        default:
            return;  // FIFOs, sockets, devices: a zip cannot hold them
        }
    }

    void finish() {
        if (archive_write_close(archive_) != ARCHIVE_OK) libraryFailure(archivePath_);
    }

private:
    [[noreturn]] void libraryFailure(const std::string& path) {
        int error = archive_errno(archive_);
        const char* text = archive_error_string(archive_);
        throw std::system_error(error > 0 ? error : EIO, std::generic_category(),
                                std::string(text ? text : "Couldn't write the archive") + " “" + path + "”");
    }

    void header(const std::string& entryName, const struct stat& st, unsigned type, const std::string& path,
                const std::string* linkTarget = nullptr) {
        archive_entry_clear(entry_);
        archive_entry_update_pathname_utf8(entry_, entryName.c_str());
        archive_entry_set_filetype(entry_, type);
        archive_entry_set_perm(entry_, st.st_mode & 07777);
        archive_entry_set_mtime(entry_, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        archive_entry_set_atime(entry_, st.st_atim.tv_sec, st.st_atim.tv_nsec);
        archive_entry_set_uid(entry_, st.st_uid);
        archive_entry_set_gid(entry_, st.st_gid);
        if (type == AE_IFREG) archive_entry_set_size(entry_, st.st_size);
        if (linkTarget) archive_entry_update_symlink_utf8(entry_, linkTarget->c_str());
        int rc = archive_write_header(archive_, entry_);
        if (rc < ARCHIVE_WARN) libraryFailure(path);
    }

    void copyData(int fd, off_t size, const std::string& path) {
        // The read buffer is made at the first file, once the compressor's
        // state is allocated, and is small enough to come from the heap: it
        // then sits above that state, so the state freed after each entry is
        // reused by the next one instead of going back to the system and
        // being faulted in and zeroed again for every file.
        if (buffer_.empty()) buffer_.resize(120 * 1024);
        off_t left = size;
        while (left > 0) {
            ssize_t n = ::read(fd, buffer_.data(), std::min<off_t>(left, static_cast<off_t>(buffer_.size())));
            if (n < 0) {
                if (errno == EINTR) continue;
                fail(errno, "Couldn't read", path);
            }
            if (n == 0) fail(EIO, "The file changed while it was read:", path);
            if (archive_write_data(archive_, buffer_.data(), static_cast<size_t>(n)) != n) libraryFailure(path);
            left -= n;
        }
    }

    struct archive* archive_;
    struct archive_entry* entry_;
    std::string archivePath_;
    dev_t archiveDevice_;
    ino_t archiveInode_;
    std::vector<char> buffer_;
};

}  // namespace

void write(const FileURL& source, const FileURL& archive, bool keepParent) {
    FileURL from = source.standardized();
    int out = ::open(archive.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) fail(errno, "Couldn't create", archive.path());
    Fd outFd(out);
    try {
        struct stat archiveStat;
        if (::fstat(out, &archiveStat) != 0) fail(errno, "Couldn't read", archive.path());
        Writer writer(out, archive.path(), archiveStat);
        std::string parent = from.deletingLastPathComponent().path();
        std::string name = from.lastPathComponent();
        Fd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() < 0) fail(errno, "Couldn't open", parent);
        struct stat st;
        if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) fail(errno, "Couldn't read", from.path());
        if (keepParent || !S_ISDIR(st.st_mode)) {
            writer.add(dir.get(), name.c_str(), name, from.path());
        } else {
            Fd folder(::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (folder.get() < 0) fail(errno, "Couldn't open", from.path());
            const auto names = sortedNames(folder.get(), from.path());
            for (const auto& child : names) {
                writer.add(folder.get(), child.c_str(), child, from.path() + "/" + child);
            }
        }
        writer.finish();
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
    }
    return {};
}

}  // namespace Platform::ZipWriter
