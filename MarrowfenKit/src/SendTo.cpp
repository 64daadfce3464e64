/*
 * Builds the rows of places that items can be sent to, and works out the name, destination and
 * tool arguments for zipping them. A SendTarget converts to and from an option text, so a choice
 * can be kept as a string and resolved to a folder later through destination. The longer overload
 * of entries joins fixed rows, favourites and drives, and judges the last two against the same
 * drive roots; the shorter overloads fetch those roots from the platform. No state is kept between
 * calls.
 */
#include "MarrowfenKit/SendTo.h"

#include "MarrowfenKit/UniqueName.h"
#include "Platform/FileSystem.h"
#include "Platform/Unicode.h"
#include "Platform/Volumes.h"

#include <algorithm>
#include <map>
#include <set>

namespace MarrowfenKit {

using Platform::FileURL;

namespace {

// Shared by option and fromOption, which have to agree on it. None of the fixed option names
// contains a colon, so they cannot be confused with a folder option.
constexpr std::string_view folderPrefix = "folder:";

// Standardized, without the root and without repeats (the first stays).
std::vector<FileURL> cleanedFolders(const std::vector<FileURL>& folders) {
    std::vector<FileURL> out;
    std::set<std::string> seen;
    for (const auto& folder : folders) {
        // Standardizing comes first because the root test and the set of seen paths both compare
        // path text.
        FileURL standard = folder.standardized();
        if (standard.path() == "/") continue;
        if (!seen.insert(standard.path()).second) continue;
        out.push_back(std::move(standard));
    }
    return out;
}

// The drive root that `path` lies in and the name of the mount point
// directly below it: ("/media/ann", "Stick") for "/media/ann/Stick/Photos".
std::optional<std::pair<std::string, std::string>> driveOf(const std::string& path, const std::vector<FileURL>& roots) {
    for (const auto& root : roots) {
        // The added slash makes the match end at a whole path component: root "/media/ann" must
        // not claim "/media/anna/Stick". The first root that matches decides, so the order counts
        // when roots are nested: with "/media" ahead of "/media/ann", the path "/media/ann/Stick"
        // gives ("/media", "ann").
        std::string prefix = root.standardized().path() + "/";
        if (!path.starts_with(prefix)) continue;
        std::string rest = path.substr(prefix.size());
        // With no further slash, find gives npos and substr takes the whole rest, so the mount
        // point itself, "/media/ann/Stick", also gives "Stick".
        std::string first = rest.substr(0, rest.find('/'));
        if (first.empty()) continue;
        return std::make_pair(root.standardized().path(), first);
    }
    return std::nullopt;
}

}  // namespace

std::string SendTarget::option() const {
    switch (case_) {
    case Case::desktop:
        return "desktop";
    case Case::documents:
        return "documents";
    case Case::downloads:
        return "downloads";
    case Case::folder:
        return std::string(folderPrefix) + url_.path();
    case Case::zip:
        return "zip";
    case Case::mail:
        return "mail";
    case Case::airDrop:
        return "airdrop";
    }
    return {};
}

// The inverse of option. Names must match exactly, and an unknown text gives nullopt.
std::optional<SendTarget> SendTarget::fromOption(std::string_view option) {
    if (option == "desktop") return desktop();
    if (option == "documents") return documents();
    if (option == "downloads") return downloads();
    if (option == "zip") return zip();
    if (option == "mail") return mail();
    if (option == "airdrop") return airDrop();
    if (option.starts_with(folderPrefix)) {
        std::string_view path = option.substr(folderPrefix.size());
        // Only an absolute path is accepted: "folder:/tmp/a" passes, "folder:a" and a bare
        // "folder:" do not. A NUL is refused because system calls would end the path there and
        // reach a different folder.
        if (path.empty() || path[0] != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
        return folder(FileURL(std::string(path)).standardized());
    }
    return std::nullopt;
}

// The fixed places are resolved against the given home at the time of the call, while a folder
// target carries its own URL and ignores home.
std::optional<FileURL> SendTarget::destination(const FileURL& home) const {
    switch (case_) {
    case Case::desktop:
        return home.appending("Desktop");
    case Case::documents:
        return home.appending("Documents");
    case Case::downloads:
        return home.appending("Downloads");
    case Case::folder:
        return url_;
    case Case::zip:
    case Case::mail:
    case Case::airDrop:
        return std::nullopt;
    }
    return std::nullopt;
}

// True for exactly the cases in which destination returns a URL, so a new case has to be decided
// in both.
bool SendTarget::isFolder() const {
    return case_ == Case::desktop || case_ == Case::documents || case_ == Case::downloads || case_ == Case::folder;
}

// The range is tested before the cast, because the cast itself would accept other numbers. A group
// with a raw value above 3 needs this bound raised.
std::optional<SendEntry::Group> SendEntry::groupFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue > 3) return std::nullopt;
    return static_cast<Group>(rawValue);
}

namespace SendTo {

std::vector<VolumeInfo> liveVolumes() {
    return Platform::Volumes::mounted();
}

// Relative paths and paths with a NUL are dropped silently; the others keep their order.
std::vector<FileURL> favoriteFolders(const std::vector<std::string>& paths) {
    std::vector<FileURL> urls;
    for (const auto& path : paths) {
        if (path.starts_with("/") && path.find('\0') == std::string::npos) urls.emplace_back(path);
    }
    return cleanedFolders(urls);
}

std::vector<VolumeInfo> externalDrives(const std::vector<VolumeInfo>& volumes) {
    return externalDrives(volumes, Platform::Volumes::driveRoots());
}

// Keeps writable volumes mounted directly in a drive root, sorted by name. An attribute the system
// did not report counts in the volume's favour: unknown is taken as writable, local, browsable and
// not internal.
std::vector<VolumeInfo> externalDrives(const std::vector<VolumeInfo>& volumes, const std::vector<FileURL>& driveRoots) {
    std::vector<VolumeInfo> kept;
    std::set<std::string> seen;
    for (const auto& volume : volumes) {
        std::string path = volume.url.standardized().path();
        auto drive = driveOf(path, driveRoots);
        if (!drive) continue;
        if (volume.name.empty() || volume.name[0] == '.') continue;
        // A volume mounted deeper, at "/media/ann/Stick/Inner", yields the drive "Stick" and fails
        // this comparison.
        if (path != drive->first + "/" + drive->second) continue;  // not directly in the root
        if (volume.isReadOnly.value_or(false)) continue;
        if (!volume.isLocal.value_or(true)) continue;
        if (!volume.isBrowsable.value_or(true)) continue;
        // Being internal is not enough to drop a volume: removable or ejectable media in an
        // internal slot stay.
        if (volume.isInternal.value_or(false) && !volume.isRemovable.value_or(false) &&
            !volume.isEjectable.value_or(false)) {
            continue;
        }
        // Tested after the filters, so a rejected record does not block a later, acceptable one
        // for the same path.
        if (!seen.insert(path).second) continue;
        kept.push_back(volume);
    }
    // Drives whose names compare equal stay in the order in which they were given.
    std::stable_sort(kept.begin(), kept.end(), [](const VolumeInfo& a, const VolumeInfo& b) {
        return Platform::Unicode::standardCompare(a.name, b.name) < 0;
    });
    return kept;
}

std::vector<SendEntry> entries(const FileURL& home, const std::vector<FileURL>& favorites,
                               const std::vector<VolumeInfo>& volumes) {
    return entries(home, favorites, volumes, Platform::Volumes::driveRoots());
}

// Rows come out grouped: share, places, favourites in their given order, then drives by name. The
// three places are stored as cases without a path, which SendTarget::destination supplies later.
std::vector<SendEntry> entries(const FileURL&, const std::vector<FileURL>& favorites,
                               const std::vector<VolumeInfo>& volumes, const std::vector<FileURL>& driveRoots) {
    using Group = SendEntry::Group;
    std::vector<SendEntry> rows = {
        {SendTarget::zip(), "Compressed (zip) Folder", "doc.zipper", Group::share},
        {SendTarget::mail(), "Mail Recipient", "envelope", Group::share},
        {SendTarget::desktop(), "Desktop", "menubar.dock.rectangle", Group::places},
        {SendTarget::documents(), "Documents", "doc.text", Group::places},
        {SendTarget::downloads(), "Downloads", "arrow.down.circle", Group::places},
    };

    // Taken from all volumes rather than from externalDrives, so a favourite on a read-only drive,
    // for one, is still offered.
    std::set<std::string> mounted;
    for (const auto& volume : volumes) mounted.insert(volume.url.standardized().path());

    // A favourite on a drive that is not mounted now is left out.
    std::vector<FileURL> kept;
    for (auto& favorite : cleanedFolders(favorites)) {
        auto drive = driveOf(favorite.path(), driveRoots);
        // A favourite outside the drive roots has no drive and stays. "/media/ann/Stick/Photos"
        // stays only while "/media/ann/Stick" is among the mounted paths.
        if (drive && !mounted.contains(drive->first + "/" + drive->second)) continue;
        kept.push_back(std::move(favorite));
    }
    // Titles that read the same are counted as one name: precomposed and
    // decomposed forms of a name are equal. Bytes that are not UTF-8 are
    // compared as they are.
    auto nameKey = [](const std::string& name) {
        return Platform::Unicode::isValidUTF8(name) ? Platform::Unicode::nfd(name) : name;
    };
    std::map<std::string, int> nameCounts;
    // Counting has to finish before the first title is made, or the first of two equal names would
    // go unmarked. "/a/Photos" and "/b/Photos" become "Photos (a)" and "Photos (b)".
    for (const auto& favorite : kept) ++nameCounts[nameKey(favorite.lastPathComponent())];
    for (const auto& favorite : kept) {
        std::string title = favorite.lastPathComponent();
        if (nameCounts[nameKey(title)] > 1) {
            title += " (" + favorite.deletingLastPathComponent().lastPathComponent() + ")";
        }
        rows.push_back({SendTarget::folder(favorite), title, "folder", Group::favorites});
    }

    for (const auto& drive : externalDrives(volumes, driveRoots)) {
        rows.push_back({SendTarget::folder(drive.url), drive.name, "externaldrive", Group::drives});
    }
    return rows;
}

// Holding the option key inverts the default: (true, false) and (false, true) move, the other two
// pairs do not.
bool moves(bool movesByDefault, bool optionHeld) {
    return movesByDefault != optionHeld;
}

// A single item lends its name, while none or several give "Archive.zip". Only a file loses its
// extension: the file "notes.txt" gives "notes.zip", but the folder "v1.2" gives "v1.2.zip", since
// its dot does not start an extension.
std::string zipName(const std::vector<FileURL>& items, const DirectoryTest& isDirectory) {
    if (items.size() != 1) return "Archive.zip";
    const FileURL& item = items.front();
    std::string component = item.lastPathComponent();
    std::string base = isDirectory(item) ? component : Platform::splitName(component).base;
    if (base.empty()) base = component;
    return base + ".zip";
}

FileURL zipDestination(const std::vector<FileURL>& items, const FileURL& folder, const ExistsTest& exists,
                       const std::optional<DirectoryTest>& isDirectory) {
    // Without a test from the caller, the real file system is asked.
    DirectoryTest test = isDirectory
                             ? *isDirectory
                             : DirectoryTest([](const FileURL& url) { return Platform::FileSystem::isDirectory(url); });
    // The archive is a file: "<name> 2.zip", never "<name>.zip 2".
    return UniqueName::url(zipName(items, test), folder, ItemKind::file, exists);
}

// Each argument is its own element, so paths with spaces need no quoting. ditto takes the source
// before the archive, so the last two must stay in this order.
std::vector<std::string> dittoArguments(const FileURL& source, const FileURL& zip, ParentFolder parent) {
    std::vector<std::string> arguments = {"-c", "-k", "--norsrc", "--noextattr", "--noacl"};
    if (parent == ParentFolder::kept) arguments.push_back("--keepParent");
    arguments.push_back(source.path());
    arguments.push_back(zip.path());
    return arguments;
}

}  // namespace SendTo

}  // namespace MarrowfenKit
