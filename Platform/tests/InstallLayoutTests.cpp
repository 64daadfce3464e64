/*
 * Checks the mapping between an installation prefix and the folders below it, in both directions,
 * and the search for installed pieces that builds on it. A search starts from the folder of the
 * running code, looks there first, and otherwise goes up to the prefix and down into the wanted
 * folder. The last test checks how the running program and a loaded library find the folder they
 * came from.
 */
#include "Platform/Bundle.h"
#include "Platform/InstallLayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>

#include "TempDir.h"

namespace Layout = Platform::InstallLayout;
using Layout::Folder;
using Path = std::filesystem::path;

namespace {

// Listed by hand: a folder added to the enum is not covered by the round trip below until it is
// added here too.
constexpr Folder allFolders[] = {Folder::programs, Folder::helpers, Folder::resources, Folder::fileManagerModules};

}  // namespace

TEST(InstallLayout, TheFoldersArePlacesBelowThePrefixThatLeadBackToIt) {
    for (Folder folder : allFolders) {
        const Path place = Layout::relativePath(folder);
        SCOPED_TRACE(place.string());
        // An empty place would make the joined path equal the prefix, so the checks that follow
        // would mean nothing.
        ASSERT_FALSE(place.empty());
        EXPECT_TRUE(place.is_relative());
        // A place with dots or doubled separators would not compare equal component by component
        // when the prefix is worked out.
        EXPECT_EQ(place, place.lexically_normal());
        for (const char* prefix : {"/usr", "/opt/Hal vane", "/"}) {
            EXPECT_EQ(Layout::prefixOf(Path(prefix) / place), Path(prefix));
            // A trailing slash gives a std::filesystem path an empty last component, which must
            // not count as a folder level.
            EXPECT_EQ(Layout::prefixOf((Path(prefix) / place).string() + "/"), Path(prefix));
        }
    }
    // The places as the build lays them out by default.
    EXPECT_EQ(Layout::relativePath(Folder::programs), "bin");
    // This place is two levels deep, so /usr/libexec/marrowfen leads back to /usr, whereas
    // /usr/libexec alone is no place and has no prefix.
    EXPECT_EQ(Layout::relativePath(Folder::helpers), "libexec/marrowfen");
    EXPECT_EQ(Layout::relativePath(Folder::resources), "share/marrowfen");
    // Folders that are none of the places have no prefix.
    for (const char* other : {"/usr/libexec", "/opt/marrowfen", "/srv/build/lib", "relative", "/"}) {
        EXPECT_EQ(Layout::prefixOf(other), std::nullopt) << other;
    }
}

TEST(InstallLayout, PiecesAreFoundBesideTheCodeThenUnderItsPrefix) {
    TestSupport::TempDir prefix;
    const auto programs = Path(prefix.path()) / Layout::relativePath(Folder::programs);
    const auto helpers = Path(prefix.path()) / Layout::relativePath(Folder::helpers);
    const auto resources = Path(prefix.path()) / Layout::relativePath(Folder::resources);
    const auto modules = Path(prefix.path()) / Layout::relativePath(Folder::fileManagerModules);
    prefix.file((Layout::relativePath(Folder::programs) / "marrowfen").string());
    prefix.file((Layout::relativePath(Folder::helpers) / "marrowfen-sync-host").string());
    prefix.file((Layout::relativePath(Folder::resources) / "Kit_Bundle/en.lproj/texts").string());
    // No file is put in the modules folder, so a search that starts there has to go through the
    // prefix.
    Platform::FileSystem::createDirectories(Platform::FileURL(modules.string()));

    struct Case {
        const char* what;
        Folder folder;
        const char* name;
        Path codeFolder;
        std::optional<Path> expected;
    } cases[] = {
        {"the host from the application", Folder::helpers, "marrowfen-sync-host", programs,
         helpers / "marrowfen-sync-host"},
        {"the application from the host", Folder::programs, "marrowfen", helpers, programs / "marrowfen"},
        {"the application from GNOME Files' module", Folder::programs, "marrowfen", modules, programs / "marrowfen"},
        {"a bundle from a helper", Folder::resources, "Kit_Bundle", helpers, resources / "Kit_Bundle"},
        {"a piece beside the code", Folder::programs, "marrowfen", programs, programs / "marrowfen"},
        {"a piece that is not installed", Folder::helpers, "marrowfen-zip-writer", programs, std::nullopt},
        {"code outside an installation", Folder::helpers, "marrowfen-sync-host", Path(prefix.path()), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // For the host sought from the programs folder, bin holds no such file, so bin is taken
        // off to get the prefix and libexec/marrowfen is searched instead. Where the code folder
        // is the prefix itself, no prefix can be derived and the result is nullopt, although the
        // host is installed below.
        EXPECT_EQ(Layout::find(c.folder, c.name, c.codeFolder), c.expected);
    }
    // The bundle search takes the same route from the code folder to the resources folder, and
    // fails in the same way outside the known places.
    EXPECT_EQ(Platform::Bundle::find("Kit_Bundle", modules), resources / "Kit_Bundle");
    EXPECT_EQ(Platform::Bundle::find("Kit_Bundle", Path(prefix.path())), std::nullopt);

    // A build folder keeps everything in one folder: what lies beside the
    // code wins over the installed place.
    const auto build = Path(prefix.path()) / "build" / "bin";
    prefix.file("build/bin/marrowfen-sync-host");
    EXPECT_EQ(Layout::find(Folder::helpers, "marrowfen-sync-host", build), build / "marrowfen-sync-host");
}

TEST(InstallLayout, TheRunningCodeKnowsItsFolder) {
    // This test program runs from the build folder's bin/.
    EXPECT_EQ(Layout::executable(), Path(HALVANE_BINARY_DIR) / "bin" / "PlatformTests");
    EXPECT_EQ(Layout::executableFolder(), Path(HALVANE_BINARY_DIR) / "bin");
    // Static storage lies in the image of this program, so its address identifies the program; a
    // stack or heap address would belong to no loaded file.
    static int marker;
    EXPECT_EQ(Layout::folderOfCodeAt(&marker), Layout::executableFolder());
    // Code of a library loaded from elsewhere names that library's folder.
    const auto libraryFolder = Layout::folderOfCodeAt(reinterpret_cast<const void*>(&std::fputs));
    EXPECT_NE(libraryFolder, Layout::executableFolder());
    // libc.so.6 is the name of the GNU C library on Linux, so this check ties the test to that
    // platform.
    EXPECT_TRUE(std::filesystem::exists(libraryFolder / "libc.so.6")) << libraryFolder;
}
