#pragma once
// A file system image (ext4, btrfs) made for one test, loop-mounted on a
// folder of its own, that can be unmounted (a drive pulled out) and mounted
// again at the same folder under another device number (a USB drive that
// comes back as another device). Unmounted, detached and removed when the
// test ends, however it ends.
//
// Needs root (tests and CI run as root) and the file system's mkfs. Where
// it cannot be had a test skips, except under CI=true, where it fails
// (see HALVANE_LOOP_VOLUME_OR_SKIP); a kernel without the file system is a
// reason to skip everywhere.

#include "Platform/FileURL.h"
#include "Platform/Process.h"
#include "UnderCI.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace TestSupport {

class LoopVolume {
public:
    // Makes an image of `type` ("ext4", "btrfs") of `bytes` (a sparse file),
    // attaches it to a free loop device and mounts it. nullopt, with the
    // reason in `why`, when it cannot; `mustRun` says whether the lack is
    // the machine's (a test fails under CI=true) or the kernel's (it skips).
    static std::optional<LoopVolume> make(const std::string& type, std::uint64_t bytes, std::string& why,
                                          bool& mustRun) {
        mustRun = underCI();
        if (!kernelHas(type)) {
            why = "the kernel has no " + type;
            mustRun = false;
            return std::nullopt;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "halvane-loop-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            why = std::string("mkdtemp: ") + std::strerror(errno);
            return std::nullopt;
        }
        LoopVolume volume(pattern, type);
        {
            std::ofstream image(volume.image());
            image.close();
            std::error_code error;
            std::filesystem::resize_file(volume.image(), bytes, error);
            if (error) {
                why = "making the image: " + error.message();
                return std::nullopt;
            }
        }
        const std::vector<std::string> mkfsArguments =
            type == "ext4" ? std::vector<std::string>{"-q", "-F", "-N", "8192", volume.image()}
                           : std::vector<std::string>{"-q", "-f", volume.image()};
        if (!tool("mkfs." + type, mkfsArguments, why)) return std::nullopt;
        std::filesystem::create_directory(volume.mountPoint());
        if (!volume.attachAndMount(why)) return std::nullopt;
        return volume;
    }

    LoopVolume(LoopVolume&& other) noexcept
        : root_(std::exchange(other.root_, std::string())),
          type_(std::move(other.type_)),
          loops_(std::move(other.loops_)),
          mounted_(std::exchange(other.mounted_, false)),
          placeholders_(std::move(other.placeholders_)) {}
    LoopVolume& operator=(LoopVolume&&) = delete;
    LoopVolume(const LoopVolume&) = delete;
    LoopVolume& operator=(const LoopVolume&) = delete;
    ~LoopVolume() {
        if (root_.empty()) return;
        unmount();
        for (const auto& loop : loops_) detach(loop);
        for (const auto& placeholder : placeholders_) {
            ::umount2(placeholder.c_str(), MNT_DETACH);
            ::rmdir(placeholder.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove(image(), ignored);
        ::rmdir(mountPoint().c_str());
        ::rmdir(root_.c_str());
    }

    // The mounted volume's root.
    Platform::FileURL url() const { return Platform::FileURL(mountPoint()); }
    Platform::FileURL operator/(const std::string& relative) const { return url().appending(relative); }

    // Unmounts the volume (after writing it out) and detaches its loop
    // device: the drive is pulled out.
    void unmount() {
        if (!mounted_) return;
        // Unmounting writes the volume out.
        if (::umount2(mountPoint().c_str(), 0) != 0) ::umount2(mountPoint().c_str(), MNT_DETACH);
        mounted_ = false;
        if (!loops_.empty()) {
            detach(loops_.back());
            loops_.pop_back();
        }
    }

    // Mounts the image again at the same folder from another loop device,
    // so that its items have another device number; false, with the
    // reason in `why`, when that cannot be had.
    bool mountAgainElsewhere(std::string& why) {
        const auto before = deviceOfMountPoint();
        unmount();
        // The loop device just freed and the anonymous device number btrfs
        // had are taken by placeholders, so that neither comes back.
        std::string placeholderImage = root_ + "/placeholder-" + std::to_string(placeholders_.size());
        {
            std::ofstream image(placeholderImage);
            image.close();
            std::error_code error;
            std::filesystem::resize_file(placeholderImage, 1 << 20, error);
        }
        std::string loop;
        if (!tool("losetup", {"--find", "--show", placeholderImage}, why, &loop)) return false;
        loops_.push_back(loop);
        const std::string placeholder = root_ + "/held-" + std::to_string(placeholders_.size());
        std::filesystem::create_directory(placeholder);
        if (::mount("halvane-test", placeholder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4k") == 0) {
            placeholders_.push_back(placeholder);
        }
        if (!attachAndMount(why)) return false;
        if (before && deviceOfMountPoint() == before) {
            why = "the volume came back under the same device number";
            return false;
        }
        return true;
    }

private:
    LoopVolume(std::string root, std::string type) : root_(std::move(root)), type_(std::move(type)) {}

    std::string image() const { return root_ + "/image"; }
    std::string mountPoint() const { return root_ + "/volume"; }

    std::optional<dev_t> deviceOfMountPoint() const {
        struct stat st;
        if (!mounted_ || ::stat(mountPoint().c_str(), &st) != 0) return std::nullopt;
        return st.st_dev;
    }

    bool attachAndMount(std::string& why) {
        std::string loop;
        if (!tool("losetup", {"--find", "--show", image()}, why, &loop)) return false;
        loops_.push_back(loop);
        if (::mount(loop.c_str(), mountPoint().c_str(), type_.c_str(), MS_NOSUID | MS_NODEV, nullptr) != 0) {
            why = "mounting " + loop + " (" + type_ + "): " + std::strerror(errno);
            return false;
        }
        mounted_ = true;
        return true;
    }

    static void detach(const std::string& loop) {
        std::string ignored;
        tool("losetup", {"-d", loop}, ignored);
    }

    static bool listed(const std::string& type) {
        std::ifstream known("/proc/filesystems");
        std::string line;
        while (std::getline(known, line)) {
            const std::size_t tab = line.rfind('\t');
            if (line.substr(tab == std::string::npos ? 0 : tab + 1) == type) return true;
        }
        return false;
    }

    static bool kernelHas(const std::string& type) {
        if (listed(type)) return true;
        // Not loaded yet: it may be a module.
        std::string ignored;
        return tool("modprobe", {"-q", type}, ignored) && listed(type);
    }

    // Runs a system tool from the administrator's folders; its first line
    // of output into `output`.
    static bool tool(const std::string& name, const std::vector<std::string>& arguments, std::string& why,
                     std::string* output = nullptr) {
        std::optional<std::string> path;
        for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
            if (Platform::Process::isExecutable(folder + name)) {
                path = folder + name;
                break;
            }
        }
        if (!path) {
            why = name + " is not installed";
            return false;
        }
        auto result = Platform::Process::run(*path, arguments);
        if (!result || result->exitStatus != 0) {
            why = name + " failed" + (result ? ": " + result->standardError : std::string());
            return false;
        }
        if (output) *output = result->standardOutput.substr(0, result->standardOutput.find('\n'));
        return true;
    }

    std::string root_;
    std::string type_;
    std::vector<std::string> loops_;  // attached loop devices, the mounted one last
    bool mounted_ = false;
    std::vector<std::string> placeholders_;
};

}  // namespace TestSupport

// In a GoogleTest test: a loop-mounted volume of `type` and `bytes` as
// `name`, or the test skipped (failed under CI=true unless the kernel lacks
// the file system).
#define HALVANE_LOOP_VOLUME_OR_SKIP(name, type, bytes)                                               \
    std::string name##Why;                                                                           \
    bool name##MustRun = false;                                                                      \
    auto name##Made = ::TestSupport::LoopVolume::make((type), (bytes), name##Why, name##MustRun);    \
    if (!name##Made) {                                                                               \
        if (name##MustRun) FAIL() << "CI=true needs a loop-mounted " << (type) << ": " << name##Why; \
        GTEST_SKIP() << "no loop-mounted " << (type) << ": " << name##Why;                           \
    }                                                                                                \
    ::TestSupport::LoopVolume& name = *name##Made
