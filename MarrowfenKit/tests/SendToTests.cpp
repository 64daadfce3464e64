/*
 * Checks the rows of a send-to menu and what follows from choosing one: the stored option text,
 * the destination folder, the move-or-copy choice, the zip name and the arguments for ditto. Rows
 * come in a fixed order, with five standing rows first, then favourite folders, then external
 * drives, so many tests skip five rows to reach the part they check. Mounted volumes and mount
 * roots are passed in as plain values, which keeps most tests independent of the machine. Only the
 * zip test with a temporary folder and the live volume test touch the real file system.
 */
#include "MarrowfenKit/SendTo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "TempDir.h"

using MarrowfenKit::SendEntry;
using MarrowfenKit::SendTarget;
using MarrowfenKit::VolumeInfo;
using Platform::FileURL;
namespace SendTo = MarrowfenKit::SendTo;

namespace {

// A drive has to sit directly below one of these folders. A favourite deeper down is shown only
// while its volume is in the list of mounted ones.
const std::vector<FileURL> roots = {FileURL("/Volumes"), FileURL("/media/ann"), FileURL("/run/media/ann")};

// The attributes left as {} must not rule a volume out: Alpha below passes as a drive with all of
// them empty, while an explicit isLocal = false drops one.
VolumeInfo volume(std::string path, std::string name) {
    return VolumeInfo{FileURL(std::move(path)), std::move(name), {}, {}, {}, {}, {}, {}};
}

std::vector<std::string> titles(const std::vector<SendEntry>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.title);
    return out;
}

std::vector<std::string> names(const std::vector<VolumeInfo>& volumes) {
    std::vector<std::string> out;
    for (const auto& v : volumes) out.push_back(v.name);
    return out;
}

}  // namespace

TEST(SendTarget, OptionsRoundTripAndResolve) {
    FileURL home("/home/ann");
    struct Case {
        SendTarget target;
        std::string option;
        bool isFolder;
        // Empty for the targets that are not folders, since they have no path to resolve against
        // the home folder.
        std::optional<std::string> destination;
    };
    const Case cases[] = {
        {SendTarget::desktop(), "desktop", true, "/home/ann/Desktop"},
        {SendTarget::documents(), "documents", true, "/home/ann/Documents"},
        {SendTarget::downloads(), "downloads", true, "/home/ann/Downloads"},
        {SendTarget::folder(FileURL("/srv/share")), "folder:/srv/share", true, "/srv/share"},
        {SendTarget::zip(), "zip", false, std::nullopt},
        {SendTarget::mail(), "mail", false, std::nullopt},
        {SendTarget::airDrop(), "airdrop", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(c.target.option(), c.option);
        EXPECT_EQ(c.target.isFolder(), c.isFolder);
        auto destination = c.target.destination(home);
        // Compares presence first, so a destination on one side only fails here instead of being
        // skipped by the condition below.
        EXPECT_EQ(destination.has_value(), c.destination.has_value());
        if (destination && c.destination) {
            EXPECT_EQ(destination->path(), *c.destination);
        }
        EXPECT_EQ(SendTarget::fromOption(c.option), c.target);
    }
    // Every kind of target has its row.
    for (auto kind : MarrowfenKit::allCases<SendTarget::Case>()) {
        // A kind added to the enumeration without a row in the table fails here.
        EXPECT_TRUE(std::ranges::any_of(cases, [&](const Case& c) { return c.target.targetCase() == kind; }))
            << static_cast<int>(kind);
    }
}

TEST(SendTarget, ParsingRefusesAnythingElse) {
    using namespace std::string_literals;
    // The s suffix keeps the text after the embedded zero byte. As a plain C string the entry
    // would end at "folder:/a" and be a valid option. Case and the trailing space in "zip " matter
    // too.
    for (const std::string& text :
         {"Desktop"s, "AirDrop"s, "folder:relative/path"s, "folder:"s, "folder:/a\0more"s, ""s, "zip "s}) {
        EXPECT_FALSE(SendTarget::fromOption(text).has_value()) << text;
    }
    // Dot segments are resolved, so a/../b collapses and the target equals the one for /Users/b.
    EXPECT_EQ(SendTarget::fromOption("folder:/Users/a/../b"), SendTarget::folder(FileURL("/Users/b")));
}

TEST(SendEntry, GroupRawValues) {
    // The raw values run from 0 to 3, so 4 and -1 are the nearest ones outside the range.
    EXPECT_EQ(SendEntry::groupFromRawValue(0), SendEntry::Group::share);
    EXPECT_EQ(SendEntry::groupFromRawValue(3), SendEntry::Group::drives);
    EXPECT_FALSE(SendEntry::groupFromRawValue(4).has_value());
    EXPECT_FALSE(SendEntry::groupFromRawValue(-1).has_value());
}

TEST(SendTo, FavoriteFoldersAreCleaned) {
    // Seven entries leave one folder. The root, the empty text, the tilde path and the relative
    // path are dropped, and the spellings with a trailing slash or "/./" repeat /Users/a/Projects.
    auto folders = SendTo::favoriteFolders(
        {"/", "", "~/Documents", "/Users/a/Projects", "/Users/a/Projects/", "relative", "/Users/a/./Projects"});
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].path(), "/Users/a/Projects");
}

// AirDrop is no row: this system has no such service.
TEST(SendTo, FixedRowsComeFirstInOrder) {
    auto rows = SendTo::entries(FileURL("/home/ann"), {}, {}, roots);
    using G = SendEntry::Group;
    const std::vector<SendEntry> expected = {
        {SendTarget::zip(), "Compressed (zip) Folder", "doc.zipper", G::share},
        {SendTarget::mail(), "Mail Recipient", "envelope", G::share},
        {SendTarget::desktop(), "Desktop", "menubar.dock.rectangle", G::places},
        {SendTarget::documents(), "Documents", "doc.text", G::places},
        {SendTarget::downloads(), "Downloads", "arrow.down.circle", G::places},
    };
    EXPECT_EQ(rows, expected);
    // The home folder does not change the rows.
    EXPECT_EQ(SendTo::entries(FileURL("/elsewhere"), {}, {}, roots), expected);
}

TEST(SendTo, FavouriteRowsTitlesAndUnmountedDrives) {
    // Two folders named Projects need their parent's name to tell them apart. Music is listed
    // twice but differs only by a slash, so it counts once and keeps its plain title. Photos and
    // Docs lie on volumes that are not mounted and are left out, while /Volumes is a root itself
    // and stays. The file system root is dropped.
    std::vector<FileURL> favorites = {FileURL("/Users/a/Work/Projects"),
                                      FileURL("/Users/a/Home/Projects"),
                                      FileURL("/Users/a/Music"),
                                      FileURL("/Volumes/Backup/Photos"),
                                      FileURL("/media/ann/Stick/Docs"),
                                      FileURL("/Volumes"),
                                      FileURL("/"),
                                      FileURL("/Users/a/Music/")};
    auto rows = SendTo::entries(FileURL("/home/ann"), favorites, {}, roots);
    auto all = titles(rows);
    // Skips the five fixed rows, which come before the favourites.
    std::vector<std::string> got(all.begin() + 5, all.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Projects (Work)", "Projects (Home)", "Music", "Volumes"}));
    EXPECT_EQ(rows[5].target, SendTarget::folder(FileURL("/Users/a/Work/Projects")));
    EXPECT_EQ(rows[5].symbol, "folder");
    EXPECT_EQ(rows[5].group, SendEntry::Group::favorites);

    // Mounted (read-only, so not a drive row itself), the favourites on them come back.
    auto backup = volume("/Volumes/Backup", "Backup");
    backup.isReadOnly = true;
    // The trailing slash must not stop the volume from matching the favourite
    // /media/ann/Stick/Docs.
    auto stick = volume("/media/ann/Stick/", "Stick");
    stick.isReadOnly = true;
    rows = SendTo::entries(FileURL("/home/ann"), favorites, {backup, stick}, roots);
    all = titles(rows);
    got.assign(all.begin() + 5, all.end());
    // Photos and Docs return at their own places in the favourites list, not at its end.
    EXPECT_EQ(got,
              (std::vector<std::string>{"Projects (Work)", "Projects (Home)", "Music", "Photos", "Docs", "Volumes"}));
}

TEST(SendTo, FavouriteTitlesCompareNamesUnderCanonicalEquivalence) {
    // "Café" precomposed and decomposed are one name, so both get their
    // folder; bytes that are not UTF-8 are never folded into another name.
    const std::string composed = "Caf\xC3\xA9", decomposed = "Cafe\xCC\x81";
    struct Case {
        const char* name;
        std::vector<FileURL> favorites;
        std::vector<std::string> titles;
    } cases[] = {
        {"precomposed and decomposed",
         {FileURL("/Users/a/Work/" + composed), FileURL("/Users/a/Home/" + decomposed)},
         {composed + " (Work)", decomposed + " (Home)"}},
        {"two different invalid names",
         {FileURL("/Users/a/Work/na\xEFve"), FileURL("/Users/a/Home/na\xEEve")},
         {"na\xEFve", "na\xEEve"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto all = titles(SendTo::entries(FileURL("/home/ann"), c.favorites, {}, roots));
        // Were the invalid bytes replaced by one common character, both names would match and
        // wrongly gain "(Work)" and "(Home)".
        EXPECT_EQ(std::vector<std::string>(all.begin() + 5, all.end()), c.titles);
    }
}

TEST(SendTo, ExternalDrivesFilterAndSort) {
    // The path is fine here; the leading dot in the name is what drops it.
    auto hidden = volume("/Volumes/Stick", ".hidden");
    // Two levels below a root, so it is not a drive of its own.
    auto nested = volume("/Volumes/a/b", "b");
    auto readOnly = volume("/Volumes/RO", "RO");
    readOnly.isReadOnly = true;
    auto remote = volume("/Volumes/Net", "Net");
    remote.isLocal = false;
    auto unbrowsable = volume("/Volumes/Hid", "Hid");
    unbrowsable.isBrowsable = false;
    auto internalFixed = volume("/Volumes/Int", "Int");
    internalFixed.isInternal = true;
    auto internalEjectable = volume("/Volumes/Card", "Card");
    internalEjectable.isInternal = true;
    // Being ejectable outweighs being internal: Card is kept, while Int is dropped.
    internalEjectable.isEjectable = true;
    auto elsewhere = volume("/mnt/data", "data");
    // Only /media/ann is a root, so a volume below another user's folder does not count.
    auto otherUser = volume("/media/bob/Key", "Key");
    auto rootItself = volume("/Volumes", "Volumes");
    auto d10 = volume("/Volumes/Disk 10", "Disk 10");
    auto d2 = volume("/run/media/ann/disk 2", "disk 2");
    auto alpha = volume("/media/ann/Alpha", "Alpha");
    // Same place as Alpha apart from the slash. The first entry wins, so this name must not
    // appear.
    auto alphaAgain = volume("/media/ann/Alpha/", "Alpha again");

    auto drives =
        SendTo::externalDrives({hidden, nested, readOnly, remote, unbrowsable, internalFixed, internalEjectable,
                                elsewhere, otherUser, rootItself, d10, d2, alpha, alphaAgain},
                               roots);
    // Sorting ignores case and reads digits as numbers: 2 comes before 10, where a plain text
    // comparison would put "Disk 10" first.
    EXPECT_EQ(names(drives), (std::vector<std::string>{"Alpha", "Card", "disk 2", "Disk 10"}));

    auto rows = SendTo::entries(FileURL("/home/ann"), {}, {d10, d2, alpha}, roots);
    // Five fixed rows plus three drives. The assertion also guards the access to rows[5].
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[5], (SendEntry{SendTarget::folder(FileURL("/media/ann/Alpha")), "Alpha", "externaldrive",
                                  SendEntry::Group::drives}));
    EXPECT_EQ(titles(rows).back(), "Disk 10");
}

// The result is true when exactly one of the two flags is set, so setting both cancels out.
TEST(SendTo, MovesWhenOptionReversesDefault) {
    EXPECT_FALSE(SendTo::moves(false, false));
    EXPECT_TRUE(SendTo::moves(false, true));
    EXPECT_TRUE(SendTo::moves(true, false));
    EXPECT_FALSE(SendTo::moves(true, true));
}

TEST(SendTo, ZipNames) {
    // Builds a folder test with a fixed answer, so the made-up paths need not exist on disk.
    auto folderTest = [](bool isFolder) { return [isFolder](const FileURL&) { return isFolder; }; };
    struct Case {
        std::vector<FileURL> items;
        bool isFolder;
        std::string name;
    };
    // No item or several items give "Archive". A single file loses only its last extension, so
    // Report.final.pdf becomes Report.final.zip. A folder keeps its full name, because the dot in
    // Photos.2024 starts no extension, and neither does the leading dot of .profile.
    const Case cases[] = {
        {{}, false, "Archive.zip"},
        {{FileURL("/a/x.txt"), FileURL("/a/y.txt")}, false, "Archive.zip"},
        {{FileURL("/a/Photos.2024")}, true, "Photos.2024.zip"},
        {{FileURL("/a/Photos")}, false, "Photos.zip"},
        {{FileURL("/a/notes")}, false, "notes.zip"},
        {{FileURL("/a/Report.final.pdf")}, false, "Report.final.zip"},
        {{FileURL("/a/.profile")}, false, ".profile.zip"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SendTo::zipName(c.items, folderTest(c.isFolder)), c.name);
    }
}

TEST(SendTo, ZipDestinationTakesNextFreeName) {
    // Stands in for the disk. The plain name is tried first and numbering starts at 2, so with
    // Report.zip and Report 2.zip taken the result is number 3.
    std::set<std::string> taken = {"/out/Report.zip", "/out/Report 2.zip", "/out/Archive.zip"};
    auto exists = [&](const FileURL& url) { return taken.contains(url.path()); };
    auto file = [](const FileURL&) { return false; };
    EXPECT_EQ(SendTo::zipDestination({FileURL("/a/Report.pdf")}, FileURL("/out"), exists, file).path(),
              "/out/Report 3.zip");
    EXPECT_EQ(SendTo::zipDestination({FileURL("/a/x"), FileURL("/b/y")}, FileURL("/out"), exists, file).path(),
              "/out/Archive 2.zip");

    // Without a folder test the file system tells whether the one item is a folder.
    TestSupport::TempDir dir;
    // The folder really exists and has a dot in its name. Mistaken for a file, it would give
    // Photos.zip.
    auto photos = dir.folder("Photos.2024");
    EXPECT_EQ(SendTo::zipDestination({photos}, dir.url(), exists).lastPathComponent(), "Photos.2024.zip");
}

TEST(SendTo, DittoArguments) {
    // Options come first, then the source, then the archive. With --keepParent the archive holds
    // the Photos folder itself; without it, as in the second call, only the contents of the source
    // folder go in.
    EXPECT_EQ(SendTo::dittoArguments(FileURL("/a/Photos"), FileURL("/t/out.zip"), SendTo::ParentFolder::kept),
              (std::vector<std::string>{"-c", "-k", "--norsrc", "--noextattr", "--noacl", "--keepParent", "/a/Photos",
                                        "/t/out.zip"}));
    EXPECT_EQ(SendTo::dittoArguments(FileURL("/t/Archive"), FileURL("/t/out.zip"), SendTo::ParentFolder::leftOut),
              (std::vector<std::string>{"-c", "-k", "--norsrc", "--noextattr", "--noacl", "/t/Archive", "/t/out.zip"}));
}

TEST(SendTo, LiveVolumesIncludeTheRoot) {
    // Whatever is mounted here, the root file system is a visible volume.
    bool sawRoot = false;
    // Looks for the root alone, since the other mounts differ from machine to machine.
    for (const auto& v : SendTo::liveVolumes()) sawRoot = sawRoot || v.url.path() == "/";
    EXPECT_TRUE(sawRoot);
}
