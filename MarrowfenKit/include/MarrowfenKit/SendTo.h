#pragma once
// Send To: where a selection can be sent, the rows of the Send To submenu,
// the mounted volumes they draw on, and the naming of the zip archive.
//
// Nothing here keeps state or throws; the volume list and the existence
// tests read the file system at each call.

#include "MarrowfenKit/CaseNames.h"
#include "Platform/FileURL.h"
#include "Platform/Volumes.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenKit {

// One destination. Its option text travels as the option of a sendTo
// command and parses back with fromOption().
class SendTarget {
public:
    enum class Case { desktop, documents, downloads, folder, zip, mail, airDrop };

    static SendTarget desktop() { return SendTarget(Case::desktop); }
    static SendTarget documents() { return SendTarget(Case::documents); }
    static SendTarget downloads() { return SendTarget(Case::downloads); }
    static SendTarget folder(Platform::FileURL url) { return SendTarget(Case::folder, std::move(url)); }
    static SendTarget zip() { return SendTarget(Case::zip); }
    static SendTarget mail() { return SendTarget(Case::mail); }
    static SendTarget airDrop() { return SendTarget(Case::airDrop); }

    Case targetCase() const { return case_; }
    // The folder of a `folder` target (empty for the other cases).
    const Platform::FileURL& url() const { return url_; }

    // "desktop", "documents", "downloads", "zip", "mail", "airdrop", or
    // "folder:" followed by the folder's path.
    std::string option() const;
    // The target an option text names: one of the exact texts above, or
    // "folder:" followed by an absolute path without NUL (standardized).
    // Any other text names none.
    static std::optional<SendTarget> fromOption(std::string_view option);

    // Where the items go: Desktop, Documents or Downloads in `home`, the
    // folder of a `folder` target; none for zip, mail and AirDrop.
    std::optional<Platform::FileURL> destination(const Platform::FileURL& home) const;
    // True for the targets that are folders (desktop ... folder).
    bool isFolder() const;

    friend bool operator==(const SendTarget&, const SendTarget&) = default;

private:
    explicit SendTarget(Case c, Platform::FileURL url = {}) : case_(c), url_(std::move(url)) {}
    Case case_;
    Platform::FileURL url_;
};

// Every kind of target, in declaration order.
template <>
constexpr auto allCases<SendTarget::Case>() {
    using enum SendTarget::Case;
    return std::array{desktop, documents, downloads, folder, zip, mail, airDrop};
}

// One row of the Send To submenu; a separator goes where `group` changes.
struct SendEntry {
    enum class Group : int { share = 0, places = 1, favorites = 2, drives = 3 };
    // The group with that raw value; none for any other integer.
    static std::optional<Group> groupFromRawValue(int rawValue);

    SendTarget target;
    std::string title;
    std::string symbol;  // the name of the symbol image shown with the row
    Group group;

    friend bool operator==(const SendEntry&, const SendEntry&) = default;
};

// One mounted volume: its mount point, its name and what the system says
// of it (a flag is absent when the system did not say); equal and hashed
// over all eight fields.
using VolumeInfo = Platform::Volumes::Volume;

namespace SendTo {

using ExistsTest = std::function<bool(const Platform::FileURL&)>;
using DirectoryTest = std::function<bool(const Platform::FileURL&)>;

// The volumes mounted now, in mount order.
std::vector<VolumeInfo> liveVolumes();

// The usable favourite folders of the stored path texts: absolute paths
// only, standardized, without "/" and without repeats (the first stays).
std::vector<Platform::FileURL> favoriteFolders(const std::vector<std::string>& paths);

// The volumes shown as external drives, sorted by name in the file
// manager's order: mounted directly in a drive root ("/Volumes",
// "/media/<user>", "/run/media/<user>"), named, not hidden, writable,
// local, browsable, not an internal fixed disk, each mount point once.
std::vector<VolumeInfo> externalDrives(const std::vector<VolumeInfo>& volumes);
// The same with the drive roots given.
std::vector<VolumeInfo> externalDrives(const std::vector<VolumeInfo>& volumes,
                                       const std::vector<Platform::FileURL>& driveRoots);

// The rows of the Send To submenu in order: zip, Mail; Desktop, Documents,
// Downloads; the favourites whose volume is mounted; the external drives.
// `home` does not change the rows. AirDrop is never a row: this system has
// no such service (a command that names it still decodes).
std::vector<SendEntry> entries(const Platform::FileURL& home, const std::vector<Platform::FileURL>& favorites,
                               const std::vector<VolumeInfo>& volumes);
// The same with the drive roots given.
std::vector<SendEntry> entries(const Platform::FileURL& home, const std::vector<Platform::FileURL>& favorites,
                               const std::vector<VolumeInfo>& volumes,
                               const std::vector<Platform::FileURL>& driveRoots);

// Whether sending to a folder moves the items (true) or copies them: the
// Option key reverses the stored default.
bool moves(bool movesByDefault, bool optionHeld);

// The archive's file name: "Archive.zip" unless there is exactly one item;
// for one item its name (a file's without its last extension) + ".zip".
std::string zipName(const std::vector<Platform::FileURL>& items, const DirectoryTest& isDirectory);

// The free location for the archive in `folder`: the zip name, or
// "<name> 2.zip", "<name> 3.zip", ... When `isDirectory` is absent the file
// system tells whether the one item is a folder.
Platform::FileURL zipDestination(const std::vector<Platform::FileURL>& items, const Platform::FileURL& folder,
                                 const ExistsTest& exists,
                                 const std::optional<DirectoryTest>& isDirectory = std::nullopt);

// Whether an archive holds the source folder itself or only its contents.
enum class ParentFolder { leftOut, kept };

// The arguments of the archiver: "-c", "-k", "--norsrc", "--noextattr",
// "--noacl", then "--keepParent" when the parent is kept, then the source's
// path and the archive's path.
std::vector<std::string> dittoArguments(const Platform::FileURL& source, const Platform::FileURL& zip,
                                        ParentFolder parent);

}  // namespace SendTo

}  // namespace MarrowfenKit

template <>
struct std::hash<MarrowfenKit::SendTarget> {
    size_t operator()(const MarrowfenKit::SendTarget& target) const noexcept {
        return std::hash<int>{}(static_cast<int>(target.targetCase())) * 31 +
               std::hash<Platform::FileURL>{}(target.url());
    }
};

template <>
struct std::hash<MarrowfenKit::SendEntry> {
    size_t operator()(const MarrowfenKit::SendEntry& entry) const noexcept {
        size_t h = std::hash<MarrowfenKit::SendTarget>{}(entry.target);
        h = h * 31 + std::hash<std::string>{}(entry.title);
        h = h * 31 + std::hash<std::string>{}(entry.symbol);
        return h * 31 + static_cast<size_t>(entry.group);
    }
};
