#pragma once
// A small tmpfs mounted for one test and unmounted when it ends: a second
// volume for cross-volume moves and copies, and a volume that fills up.
//
// Mounting needs root (tests and CI run as root). Where it cannot be had a
// test skips, except under CI=true, where a skipped dangerous path would go
// unnoticed, so it fails instead: see mustRun().

#include "Platform/FileURL.h"
#include "UnderCI.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <utility>

namespace TestSupport {

class Tmpfs {
public:
    // Mounts a tmpfs of `bytes` (rounded up to whole pages) on a new folder
    // in the temporary folder. nullopt, with the reason in `why`, when it
    // cannot be mounted.
    static std::optional<Tmpfs> mount(std::size_t bytes, std::string* why = nullptr) {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvane-tmpfs-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            if (why) *why = std::string("mkdtemp: ") + std::strerror(errno);
            return std::nullopt;
        }
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("halvane-test", pattern.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            if (why) *why = std::string("mounting a tmpfs: ") + std::strerror(errno);
            ::rmdir(pattern.c_str());
            return std::nullopt;
        }
        return Tmpfs(std::move(pattern));
    }

    // Whether a test that needs a tmpfs must fail rather than skip without
    // one: under CI=true.
    static bool mustRun() { return underCI(); }

    Tmpfs(Tmpfs&& other) noexcept : path_(std::exchange(other.path_, std::string())) {}
    Tmpfs& operator=(Tmpfs&&) = delete;
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;
    ~Tmpfs() {
        if (path_.empty()) return;
        // Detached, so that a descriptor a failed test left open cannot
        // keep the mount point busy.
        ::umount2(path_.c_str(), MNT_DETACH);
        ::rmdir(path_.c_str());
    }

    // Makes the volume read-only; false when it cannot be.
    bool remountReadOnly() const {
        return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }
    // Writes into a new file until the volume is full, so that nothing more
    // fits.
    void fill() const {
        const std::string block(64 * 1024, 'f');
        FILE* file = std::fopen((path_ + "/filler").c_str(), "wb");
        if (file == nullptr) return;
        while (std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0) {}
        std::fclose(file);
    }

    Platform::FileURL url() const { return Platform::FileURL(path_); }
    const std::string& path() const { return path_; }
    Platform::FileURL operator/(const std::string& relative) const { return url().appending(relative); }

private:
    explicit Tmpfs(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

}  // namespace TestSupport

// In a GoogleTest test: mounts a tmpfs of `bytes` as `name`, or skips the
// test (fails it under CI=true) when none can be mounted.
#define HALVANE_MOUNT_TMPFS_OR_SKIP(name, bytes)                                               \
    std::string name##Why;                                                                     \
    auto name##Mount = ::TestSupport::Tmpfs::mount((bytes), &name##Why);                       \
    if (!name##Mount) {                                                                        \
        if (::TestSupport::Tmpfs::mustRun()) FAIL() << "CI=true needs a tmpfs: " << name##Why; \
        GTEST_SKIP() << "no tmpfs: " << name##Why;                                             \
    }                                                                                          \
    const ::TestSupport::Tmpfs& name = *name##Mount
