#include "Platform/Volumes.h"

#include "Platform/Ascii.h"
#include "Platform/DirectoryWalk.h"
#include "Platform/FileSystem.h"
#include "Platform/FileURL.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace Platform::Volumes {

namespace {

std::vector<std::string> splitCommas(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        if (comma > start) out.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

// The kernel writes space, tab, line feed and backslash in paths as a
// backslash and three octal digits.
std::string unescape(std::string_view text) {
    auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && octal(text[i + 1]) && octal(text[i + 2]) && octal(text[i + 3])) {
            int value = (text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0');
            if (value > 0 && value < 256) {
                out.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

bool parseDevice(std::string_view text, unsigned& major, unsigned& minor) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return false;
    auto number = [](std::string_view digits, unsigned& value) {
        if (digits.empty() || digits.size() > 9) return false;
        value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        return true;
    };
    return number(text.substr(0, colon), major) && number(text.substr(colon + 1), minor);
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool isNetworkFileSystem(std::string_view type) {
    static constexpr std::array<std::string_view, 14> network = {
        "nfs",  "nfs4",      "cifs", "smb3",  "smbfs",      "ncpfs",       "afs",
        "ceph", "glusterfs", "9p",   "davfs", "fuse.sshfs", "fuse.rclone", "fuse.davfs2"};
    return std::find(network.begin(), network.end(), type) != network.end();
}

// The first line of a small attribute file (sysfs reports 4096 bytes for
// each); nothing when it cannot be read.
std::optional<std::string> readFirstLine(const std::string& path) {
    try {
        std::string text = FileSystem::readFile(FileURL(path), 4096);
        return text.substr(0, text.find('\n'));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// The name of the one entry of a folder; none when it is missing, empty or
// holds more than one.
std::optional<std::string> onlyEntry(const std::string& folder) {
    std::vector<FolderEntry> entries;
    try {
        entries = listFolder(folder);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    if (entries.size() != 1) return std::nullopt;
    return std::move(entries.front().name);
}

// Removable, ejectable and internal, from the block device's sysfs entry.
void readDeviceFlags(const MountEntry& entry, const std::string& sysRoot, Volume& volume) {
    if (entry.major == 0) return;  // no block device behind it
    std::string link = sysRoot + "/dev/block/" + std::to_string(entry.major) + ":" + std::to_string(entry.minor);
    char* real = ::realpath(link.c_str(), nullptr);
    if (real == nullptr) return;
    std::string device(real);
    std::free(real);
    // A device-mapper device (an unlocked encrypted volume, a logical
    // volume) stands on one device: its flags are those of that device.
    for (int depth = 0; depth < 8; ++depth) {
        auto below = onlyEntry(device + "/slaves");
        if (!below) break;
        char* next = ::realpath((device + "/slaves/" + *below).c_str(), nullptr);
        if (next == nullptr) break;
        device = next;
        std::free(next);
    }
    // A partition's flags are those of its disk, the folder above it.
    std::string disk = device;
    if (::access((device + "/partition").c_str(), F_OK) == 0) {
        size_t slash = disk.rfind('/');
        if (slash != std::string::npos && slash > 0) disk.resize(slash);
    }
    bool removable = readFirstLine(disk + "/removable").value_or("0") == "1";
    bool onUsb = disk.find("/usb") != std::string::npos || disk.find("/firewire") != std::string::npos;
    bool loop = disk.find("/virtual/block/loop") != std::string::npos;
    volume.isRemovable = removable;
    volume.isEjectable = removable || onUsb || loop;
    volume.isInternal = !onUsb && !loop;
}

}  // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // id parent major:minor root mountpoint options [optional...] - type source superoptions
        auto f = Ascii::fields(line, ' ');
        auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
        if (f.size() < 6 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) continue;
        MountEntry entry;
        if (!parseDevice(f[2], entry.major, entry.minor)) continue;
        entry.mountPoint = unescape(f[4]);
        if (entry.mountPoint.empty() || entry.mountPoint[0] != '/') continue;
        entry.mountOptions = splitCommas(f[5]);
        entry.fileSystemType = std::string(dash[1]);
        entry.source = unescape(dash[2]);
        if (f.end() - dash > 3) entry.superOptions = splitCommas(dash[3]);
        out.push_back(std::move(entry));
    }
    return out;
}

bool isHidden(const MountEntry& entry) {
    static constexpr std::array<std::string_view, 25> pseudo = {
        "proc",       "sysfs",    "devtmpfs",        "devpts",     "tmpfs",    "cgroup",     "cgroup2",
        "securityfs", "pstore",   "debugfs",         "tracefs",    "configfs", "fusectl",    "mqueue",
        "hugetlbfs",  "bpf",      "binfmt_misc",     "autofs",     "efivarfs", "rpc_pipefs", "nsfs",
        "ramfs",      "squashfs", "fuse.gvfsd-fuse", "fuse.portal"};
    if (std::find(pseudo.begin(), pseudo.end(), entry.fileSystemType) != pseudo.end()) return true;
    for (std::string_view system : {"/proc", "/sys", "/dev", "/run/user"}) {
        if (FileURL(entry.mountPoint).isSameOrInside(FileURL(std::string(system)))) return true;
    }
    return false;
}

std::vector<Volume> volumes(std::string_view mountInfo, const std::string& sysRoot) {
    std::vector<Volume> out;
    for (const auto& entry : parseMountInfo(mountInfo)) {
        if (isHidden(entry)) continue;
        Volume volume;
        volume.url = FileURL(entry.mountPoint).standardized();
        volume.name = volume.url.lastPathComponent();
        volume.isLocal = !isNetworkFileSystem(entry.fileSystemType);
        volume.isBrowsable = true;
        // Read-only as the kernel itself decides it: the mount or its file
        // system is read-only. Nothing is asked of the mount point, which a
        // hung network share or a stopped FUSE daemon would never answer.
        volume.isReadOnly = contains(entry.mountOptions, "ro") || contains(entry.superOptions, "ro");
        readDeviceFlags(entry, sysRoot, volume);
        // A later mount at the same point hides the earlier one.
        std::erase_if(out, [&](const Volume& v) { return v.url == volume.url; });
        out.push_back(std::move(volume));
    }
    return out;
}

std::vector<Volume> mounted() {
    std::ifstream in("/proc/self/mountinfo");
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    return volumes(text.str());
}

std::vector<FileURL> driveRoots(std::string_view userName) {
    std::vector<FileURL> roots{FileURL("/Volumes")};
    if (!userName.empty() && userName.find('/') == std::string_view::npos && userName != "." && userName != "..") {
        roots.push_back(FileURL("/media/" + std::string(userName)));
        roots.push_back(FileURL("/run/media/" + std::string(userName)));
    }
    return roots;
}

std::vector<FileURL> driveRoots() {
    std::string name;
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        name = found->pw_name;
    }
    return driveRoots(name);
}

}  // namespace Platform::Volumes
