#include "Platform/ZipWriter.h"

#include "Platform/InstallLayout.h"
#include "Platform/DirectoryWalk.h"
#include "Platform/FileDescriptor.h"
#include "Platform/Process.h"
#include "Platform/Unicode.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <malloc.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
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

// A character-type locale of its own, freed with it.
class CharacterLocale {
public:
    explicit CharacterLocale(const char* name) : locale_(::newlocale(LC_CTYPE_MASK, name, locale_t(0))) {
        if (locale_ == locale_t(0)) {
            throw std::system_error(errno != 0 ? errno : ENOENT, std::generic_category(),
                                    std::string("Couldn't load the locale ") + name);
        }
    }
    CharacterLocale(const CharacterLocale&) = delete;
    CharacterLocale& operator=(const CharacterLocale&) = delete;
    ~CharacterLocale() { ::freelocale(locale_); }
    locale_t get() const { return locale_; }

private:
    locale_t locale_;
};

// Makes `locale` the calling thread's locale for as long as it lives.
class ThreadLocale {
public:
    explicit ThreadLocale(locale_t locale) : previous_(::uselocale(locale)) {}
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;
    ~ThreadLocale() { ::uselocale(previous_); }

private:
    locale_t previous_;
};

// One archive being written to an open descriptor.
class Writer {
public:
    Writer(int fd, const std::string& archivePath, const struct stat& archiveStat)
        : utf8_("C.UTF-8"), plain_("C"), archive_(archive_write_new(), archive_write_free),
          entry_(archive_entry_new(), archive_entry_free), archivePath_(archivePath),
          archiveDevice_(archiveStat.st_dev), archiveInode_(archiveStat.st_ino) {
        if (!archive_ || !entry_) fail(ENOMEM, "Couldn't start writing", archivePath_);
        // Names are handed over as bytes and written as they are (no
        // character-set option, so no conversion); blocks of 64 KiB keep
        // the number of writes down, and the last one is not padded.
        if (archive_write_set_format_zip(archive_.get()) != ARCHIVE_OK ||
            archive_write_set_bytes_per_block(archive_.get(), 64 * 1024) != ARCHIVE_OK ||
            archive_write_set_bytes_in_last_block(archive_.get(), 1) != ARCHIVE_OK ||
            archive_write_open_fd(archive_.get(), fd) != ARCHIVE_OK) {
            libraryFailure(archivePath_);
        }
    }

    // Adds the item `name` of folder `dir` as `entryName` and, for a
    // folder, everything below it.
    void add(int dir, const char* name, const std::string& entryName, const std::string& path) {
        struct stat st;
        if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) fail(errno, "Couldn't read", path);
        if (st.st_dev == archiveDevice_ && st.st_ino == archiveInode_) return;  // the archive itself
        switch (st.st_mode & S_IFMT) {
        case S_IFDIR: {
            FileDescriptor folder(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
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
            FileDescriptor file(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (file.get() < 0) fail(errno, "Couldn't open", path);
            struct stat now;
            if (::fstat(file.get(), &now) != 0) fail(errno, "Couldn't read", path);
            if (!S_ISREG(now.st_mode)) return;
            addFile(file.get(), entryName, now, path);
            return;
        }
        case S_IFLNK: {
            std::string target;
            try {
                target = readLinkAt(dir, name, static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0));
            } catch (const std::system_error& e) {
                fail(e.code().value(), "Couldn't read the link", path);
            }
            header(entryName, st, AE_IFLNK, path, &target);
            return;
        }
        default:
            return;  // FIFOs, sockets, devices: a zip cannot hold them
        }
    }

    void finish() {
        if (archive_write_close(archive_.get()) != ARCHIVE_OK) libraryFailure(archivePath_);
    }

private:
    [[noreturn]] void libraryFailure(const std::string& path) {
        int error = archive_errno(archive_.get());
        const char* text = archive_error_string(archive_.get());
        throw std::system_error(error > 0 ? error : EIO, std::generic_category(),
                                std::string(text ? text : "Couldn't write the archive") + " “" + path + "”");
    }

    // Writes the header of one entry; a folder or link is then complete.
    void header(const std::string& entryName, const struct stat& st, unsigned type, const std::string& path,
                const std::string* linkTarget = nullptr) {
        archive_entry_clear(entry_.get());
        archive_entry_copy_pathname(entry_.get(), entryName.c_str());
        archive_entry_set_filetype(entry_.get(), type);
        archive_entry_set_perm(entry_.get(), st.st_mode & 07777);
        archive_entry_set_mtime(entry_.get(), st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        archive_entry_set_atime(entry_.get(), st.st_atim.tv_sec, st.st_atim.tv_nsec);
        archive_entry_set_uid(entry_.get(), st.st_uid);
        archive_entry_set_gid(entry_.get(), st.st_gid);
        if (type == AE_IFREG) archive_entry_set_size(entry_.get(), st.st_size);
        if (linkTarget) archive_entry_copy_symlink(entry_.get(), linkTarget->c_str());
        {
            // The writer flags a name that is not plain ASCII as UTF-8
            // exactly when the calling thread's character type is UTF-8. A
            // name that is not UTF-8 is written under the C locale, so it
            // keeps its bytes without the flag, and readers take it in the
            // legacy code page instead of refusing the archive.
            ThreadLocale scope(Unicode::isValidUTF8(entryName) ? utf8_.get() : plain_.get());
            if (archive_write_header(archive_.get(), entry_.get()) != ARCHIVE_OK) libraryFailure(path);
        }
        if (type != AE_IFREG) finishEntry(path);
    }

    void finishEntry(const std::string& path) {
        if (archive_write_finish_entry(archive_.get()) != ARCHIVE_OK) libraryFailure(path);
    }

    void addFile(int fd, const std::string& entryName, const struct stat& st, const std::string& path) {
        header(entryName, st, AE_IFREG, path);
        if (buffer_.empty()) buffer_.resize(bufferSize);
        for (off_t left = st.st_size; left > 0;) {
            ssize_t n = ::read(fd, buffer_.data(), static_cast<size_t>(std::min(left, bufferSize)));
            if (n < 0) {
                if (errno == EINTR) continue;
                fail(errno, "Couldn't read", path);
            }
            if (n == 0) fail(EIO, "The file changed while it was read:", path);
            if (archive_write_data(archive_.get(), buffer_.data(), static_cast<size_t>(n)) != n) libraryFailure(path);
            left -= n;
        }
        finishEntry(path);
    }

    static constexpr off_t bufferSize = 128 * 1024;

    CharacterLocale utf8_;
    CharacterLocale plain_;
    std::unique_ptr<struct archive, int (*)(struct archive*)> archive_;
    std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> entry_;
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
    FileDescriptor outFd(out);
    try {
        struct stat archiveStat;
        if (::fstat(out, &archiveStat) != 0) fail(errno, "Couldn't read", archive.path());
        Writer writer(out, archive.path(), archiveStat);
        std::string parent = from.deletingLastPathComponent().path();
        std::string name = from.lastPathComponent();
        FileDescriptor dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() < 0) fail(errno, "Couldn't open", parent);
        struct stat st;
        if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) fail(errno, "Couldn't read", from.path());
        if (keepParent || !S_ISDIR(st.st_mode)) {
            writer.add(dir.get(), name.c_str(), name, from.path());
        } else {
            FileDescriptor folder(::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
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

CommandResult runArchiverProgram(const std::vector<std::string>& arguments) {
    const auto program = InstallLayout::find(InstallLayout::Folder::helpers, programName);
    if (program && Process::isExecutable(program->string())) {
        if (auto result = Process::run(program->string(), arguments)) {
            if (result->exitStatus >= 0) return {result->exitStatus, std::move(result->standardError)};
            return {1, "The zip writer stopped unexpectedly.\n"};
        }
    }
    return runArchiverArguments(arguments);
}

int programMain(int argc, char** argv) {
    // Freed memory is kept for the next entry instead of being handed back
    // to the system and faulted in and zeroed again: every entry sets up
    // and frees a compressor state of about 260 KiB. The process lives for
    // one archive, so keeping it costs nothing afterwards.
    ::mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    ::mallopt(M_TOP_PAD, 1024 * 1024);
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    CommandResult result = runArchiverArguments(arguments);
    std::fputs(result.standardError.c_str(), stderr);
    return result.exitStatus;
}

}  // namespace Platform::ZipWriter
