#pragma once
// Mounted volumes, as the file manager shows them: read from
// /proc/self/mountinfo, with sysfs for whether the backing disk is
// removable, ejectable or internal. Nothing here touches a mount's own file
// system (no statvfs, stat or open below a mount point), so listing the
// volumes answers at once while a network share hangs or a FUSE daemon is
// stopped: menus are built from this list.
//
// Errors: nothing throws; what cannot be read is left out (a malformed
// mountinfo line, a flag sysfs does not tell), and an unreadable mountinfo
// gives no volumes.

#include "Platform/FileURL.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Volumes {

// One line of a mountinfo text.
struct MountEntry {
    std::string mountPoint;  // octal escapes (\040 for a space, ...) decoded
    std::string fileSystemType;
    std::string source;
    std::vector<std::string> mountOptions;  // the per-mount options ("ro", "nosuid", ...)
    std::vector<std::string> superOptions;  // the file system's own options
    unsigned major = 0;
    unsigned minor = 0;
};

// The entries of a mountinfo text in their order; malformed lines are
// skipped.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// Whether a mount is one the user never sees as a volume: kernel and
// pseudo file systems (proc, sysfs, cgroup, tmpfs, ...) and anything
// mounted below /proc, /sys, /dev or /run/user (the session's own mounts).
bool isHidden(const MountEntry& entry);

// What the system knows of one volume; a flag is absent when it cannot be
// told (no block device behind the mount, for instance). Equal when every
// field is equal.
struct Volume {
    FileURL url;       // the mount point
    std::string name;  // the mount point's last component ("/" for the root)
    std::optional<bool> isInternal;
    std::optional<bool> isRemovable;
    std::optional<bool> isEjectable;
    std::optional<bool> isLocal;
    std::optional<bool> isReadOnly;
    std::optional<bool> isBrowsable;

    friend bool operator==(const Volume&, const Volume&) = default;
};

// The visible volumes of a mountinfo text, in mount order. A mount point
// mounted over again is listed once, with what was mounted last. Read-only
// when the mount's options or its file system's options say "ro";
// removable, ejectable and internal come from the block
// device's entry below `sysRoot` (normally "/sys"), for a device-mapper
// device (an encrypted drive) from the one device it stands on.
std::vector<Volume> volumes(std::string_view mountInfo, const std::string& sysRoot = "/sys");

// The volumes mounted now (reads /proc/self/mountinfo); empty when it
// cannot be read.
std::vector<Volume> mounted();

// The folders in which removable drives get mounted: "/Volumes",
// "/media/<user>" and "/run/media/<user>", for the current user or the one
// named.
std::vector<FileURL> driveRoots();
std::vector<FileURL> driveRoots(std::string_view userName);

}  // namespace Platform::Volumes

template <>
struct std::hash<Platform::Volumes::Volume> {
    size_t operator()(const Platform::Volumes::Volume& volume) const noexcept {
        size_t h = std::hash<Platform::FileURL>{}(volume.url) * 31 + std::hash<std::string>{}(volume.name);
        for (const auto* flag : {&volume.isInternal, &volume.isRemovable, &volume.isEjectable, &volume.isLocal,
                                 &volume.isReadOnly, &volume.isBrowsable}) {
            h = h * 3 + (flag->has_value() ? (**flag ? 2 : 1) : 0);
        }
        return h;
    }
};
