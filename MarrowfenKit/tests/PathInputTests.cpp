/*
 * Checks how typed path text becomes an absolute path and how a partly typed one is completed from
 * a folder listing. Expansion and replacement of the last component are tables of text in and text
 * out, with home and base passed as arguments instead of taken from the system. The completion
 * tests fill a temporary folder, reach it as the completer's home, as a base or by its full path,
 * and compare the matches, their order and the completed text.
 */
#include "MarrowfenKit/PathCompleter.h"
#include "MarrowfenKit/PathInput.h"

#include "Platform/DirectoryWalk.h"
#include "Platform/Unicode.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using MarrowfenKit::PathCompleter;
using MarrowfenKit::PathEntry;
using Platform::FileURL;
using TestSupport::TempDir;
namespace PathInput = MarrowfenKit::PathInput;

// The rows also pin the order of the steps. Outer whitespace goes first, then matching quotes,
// then a leading ~ or $HOME is replaced: "'~/My Files'" loses its quotes and still gives
// "/Users/ann/My Files".
TEST(PathInput, Expand) {
    struct Case {
        const char* text;
        std::optional<FileURL> base;
        // Given with a trailing slash, without one and as "/", since the join must leave a single
        // slash: "~/x" with "/Users/ann/" gives "/Users/ann/x".
        const char* home;
        // Empty when nothing was typed, also for an empty pair of quotes. Text that only resembles
        // a special form is taken as a relative path, so "$HOMEx" gives "/$HOMEx".
        const char* expected;
    };
    // Without a base, relative text starts at the root: "docs" gives "/docs".
    const std::optional<FileURL> none;
    const FileURL projects("/Users/ann/Projects");
    const Case cases[] = {
        {"  ~/Documents \n", none, "/Users/ann", "/Users/ann/Documents"},
        {"~", none, "/Users/ann", "/Users/ann"},
        {"$HOME", none, "/Users/ann", "/Users/ann"},
        {"~", none, "/Users/ann/", "/Users/ann"},
        {"$HOME", none, "/Users/ann/", "/Users/ann"},
        {"~/x", none, "/Users/ann/", "/Users/ann/x"},
        {"$HOME/x", none, "/Users/ann", "/Users/ann/x"},
        {"$HOMEx", none, "/Users/ann", "/$HOMEx"},
        {"~bob/x", none, "/Users/ann", "/~bob/x"},
        {"$USER/x", none, "/Users/ann", "/$USER/x"},
        // A home of "/" still gives an absolute path.
        {"~", none, "/", "/"},
        {"~/x", none, "/", "/x"},
        // Quotes around the whole text.
        {"'~/My Files'", none, "/Users/ann", "/Users/ann/My Files"},
        {"\"~/x\"", none, "/Users/ann", "/Users/ann/x"},
        {"''", none, "/Users/ann", ""},
        {"'", none, "/Users/ann", "/'"},
        {"'a\\ b'", none, "/Users/ann", "/a\\ b"},  // no unescaping inside quotes
        {"'~/x\"", none, "/Users/ann", "/'~/x\""},  // quotes that do not match stay
        // Backslash escapes.
        {"/tmp/my\\ folder", none, "/Users/ann", "/tmp/my folder"},
        {"/tmp/a\\\\b", none, "/Users/ann", "/tmp/a\\b"},
        {"/tmp/x\\", none, "/Users/ann", "/tmp/x\\"},
        {"~/\\'quoted\\'", none, "/Users/ann", "/Users/ann/'quoted'"},
        // File URLs.
        {"file:///tmp/a%20b/", none, "/Users/ann", "/tmp/a b/"},
        {"file:///tmp/x", none, "/Users/ann", "/tmp/x"},
        {"FILE://localhost/tmp/R%C3%A9sum%C3%A9", none, "/Users/ann", "/tmp/Résumé"},
        {"file:///", none, "/Users/ann", "/"},
        {"file:///tmp/a%00b", none, "/Users/ann", "/file:///tmp/a%00b"},  // no NUL in a path
        // Relative paths.
        {"docs", projects, "/Users/ann", "/Users/ann/Projects/docs"},
        {"docs", FileURL("/Users/ann/Projects/"), "/Users/ann", "/Users/ann/Projects/docs"},
        {"docs", none, "/Users/ann", "/docs"},
        {"/abs", projects, "/Users/ann", "/abs"},
        // Nothing typed.
        {"", projects, "/Users/ann", ""},
        {" \t\n", none, "/Users/ann", ""},
    };
    // The brackets make blank and empty texts visible in a failure message.
    for (const auto& c : cases)
        EXPECT_EQ(PathInput::expand(c.text, c.base, c.home), c.expected) << "[" << c.text << "]";
}

// Unlike expand, resolve gives a standardized URL, and no URL at all for text that expands to
// nothing; the base or home must not stand in for it.
TEST(PathInput, Resolve) {
    EXPECT_EQ(PathInput::resolve("", std::nullopt, "/Users/ann"), std::nullopt);
    EXPECT_EQ(PathInput::resolve("  \n", std::nullopt, "/Users/ann"), std::nullopt);
    EXPECT_EQ(PathInput::resolve("\"\"", std::nullopt, "/Users/ann"), std::nullopt);
    // Expands to "/Users/ann/x/../y" first; the ".." then removes "x".
    EXPECT_EQ(PathInput::resolve("~/x/../y", std::nullopt, "/Users/ann"), FileURL("/Users/ann/y"));
    EXPECT_EQ(PathInput::resolve("./a/", FileURL("/base"), "/Users/ann"), FileURL("/base/a"));
}

// What precedes the last component keeps its typed spelling, so "$HOME/Do" stays under "$HOME". A
// bare ~ or $HOME is a folder, and the name goes below it. Outer whitespace, quotes and backslash
// escapes are gone from the result.
TEST(PathCompleter, ReplacingLastComponent) {
    struct Case {
        const char* text;
        // A folder's name brings its own trailing slash; a name without one is put in as it
        // stands.
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"~", "Documents/", "~/Documents/"},
        {"~/Doc", "Documents/", "~/Documents/"},
        {"Doc", "Documents/", "Documents/"},
        {"$HOME/Do", "Downloads/", "$HOME/Downloads/"},
        {" $HOME ", "Downloads/", "$HOME/Downloads/"},
        {" '~/My Do' ", "My Documents/", "~/My Documents/"},
        {"/tmp/my\\ fo", "my folder/", "/tmp/my folder/"},
        {"file:///tmp/a", "abc", "file:///tmp/abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(PathCompleter::replacingLastComponent(c.text, c.name), c.expected) << c.text;
}

namespace {

// The order of the pairs counts, because matches are compared as whole vectors.
std::vector<PathEntry> entries(std::initializer_list<std::pair<const char*, bool>> list) {
    std::vector<PathEntry> out;
    for (const auto& [name, directory] : list) out.emplace_back(name, directory);
    return out;
}

// A home folder like a user's, with a decomposed name on disk.
struct Home {
    TempDir dir;
    // In decomposed form é is an e followed by a combining accent, so these bytes differ from the
    // composed spelling that some rows type.
    std::string resume = Platform::Unicode::nfd("Résumé.pdf");
    // Makes eight visible items and two hidden ones. The test that lists the whole folder counts
    // on the eight, so a new visible item here changes its expected size.
    Home() {
        dir.folder("Documents");
        dir.folder("Downloads");
        dir.file("doc.txt");
        dir.folder(".config");
        dir.file(".profile");
        dir.folder("Safari.app/Contents");
        dir.folder("Slides.key");
        dir.file(resume);
        // The relative target is looked up from the folder that holds the link, so this one leads
        // to the Documents folder beside it.
        EXPECT_EQ(::symlink("Documents", (dir / "Linked").path().c_str()), 0);
        EXPECT_EQ(::symlink("nowhere", (dir / "Lost").path().c_str()), 0);
    }
};

}  // namespace

TEST(PathCompleter, CompletesInTheHomeFolder) {
    Home home;
    const std::string nfcResume = Platform::Unicode::nfc("Résumé.pdf");
    // Guards the premise: if both spellings had the same bytes, the rows with a composed name
    // would prove nothing.
    ASSERT_NE(home.resume, nfcResume);
    struct Case {
        std::string text;
        std::vector<PathEntry> matches;
        // Set only when it would change the typed text. "~/Do" matches three names that share just
        // "do" when case is ignored, so there is nothing to add.
        std::optional<std::string> completed;
    };
    const Case cases[] = {
        {"~/Docu", entries({{"Documents", true}}), "~/Documents/"},
        // Folders first; letter case ignored when matching.
        {"~/Do", entries({{"Documents", true}, {"Downloads", true}, {"doc.txt", false}}), std::nullopt},
        // Hidden names only for a dot prefix.
        {"~/.", entries({{".config", true}, {".profile", false}}), std::nullopt},
        {"~/.c", entries({{".config", true}}), "~/.config/"},
        // A folder is a folder, whatever its name ends with.
        {"~/Safa", entries({{"Safari.app", true}}), "~/Safari.app/"},
        {"~/Sl", entries({{"Slides.key", true}}), "~/Slides.key/"},
        // Diacritics ignored, the on-disk spelling kept, also for a composed prefix.
        {"~/resu", entries({{home.resume.c_str(), false}}), "~/" + home.resume},
        {"~/" + Platform::Unicode::nfc("RÉSU"), entries({{home.resume.c_str(), false}}), "~/" + home.resume},
        // Nothing longer to offer, whichever form the full name was typed in.
        {"~/" + nfcResume, entries({{home.resume.c_str(), false}}), std::nullopt},
        // A single match corrects the typed letter case.
        {"~/DOC.TXT", entries({{"doc.txt", false}}), "~/doc.txt"},
        {"~/doc.txt", entries({{"doc.txt", false}}), std::nullopt},
        // Links are followed to tell folders; a dangling one is a file.
        {"~/L", entries({{"Linked", true}, {"Lost", false}}), std::nullopt},
        {"~/Li", entries({{"Linked", true}}), "~/Linked/"},
        {"~/zzz", {}, std::nullopt},
    };
    // The temporary folder acts as home, so "~" leads there. The second argument caps the number
    // of matches, here far above what the folder holds.
    PathCompleter completer(home.dir.path(), 60);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto result = completer.complete(c.text, std::nullopt);
        EXPECT_EQ(result.matches, c.matches);
        EXPECT_EQ(result.completed, c.completed);
        // Holds for a text without matches too: the folder comes from the text before the last
        // slash, not from what was found.
        EXPECT_EQ(result.folder, home.dir.url());
    }

    // Nothing typed, "~" and "$HOME" all list the home folder itself,
    // without its hidden names; a chosen row then stays inside it.
    for (const char* text : {"", "~", "$HOME", " ~ "}) {
        SCOPED_TRACE(text);
        auto all = completer.complete(text, std::nullopt);
        EXPECT_EQ(all.folder, home.dir.url());
        EXPECT_EQ(all.prefix, "");
        // The ten items of Home less .config and .profile.
        EXPECT_EQ(all.matches.size(), 8u);
        for (const auto& entry : all.matches) EXPECT_FALSE(entry.name.starts_with(".")) << entry.name;
        EXPECT_EQ(all.matches.front(), PathEntry("Documents", true));
        // The eight names share no beginning, so there is no longer text to offer.
        EXPECT_EQ(all.completed, std::nullopt);
    }
}

TEST(PathCompleter, MissingFolderAndRelativeText) {
    PathCompleter completer("/home/nobody-here", 60);
    auto missing = completer.complete("/nonexistent/ab", std::nullopt);
    // A folder that can't be listed still gives the split of the text, "/nonexistent" and "ab",
    // with no matches.
    EXPECT_EQ(missing, MarrowfenKit::PathCompletion(FileURL("/nonexistent"), "ab", {}, std::nullopt));
    // A NUL in the folder part does not list the folder before it.
    EXPECT_TRUE(completer.complete(std::string_view("/usr\0/b", 7), std::nullopt).matches.empty());

    TempDir dir;
    dir.folder("base/sub/inner");
    // The base decides which folder is listed, but the completed text stays relative, as it was
    // typed.
    auto relative = completer.complete("sub/in", dir / "base");
    EXPECT_EQ(relative.folder, dir / "base/sub");
    EXPECT_EQ(relative.matches, entries({{"inner", true}}));
    EXPECT_EQ(relative.completed, "sub/inner/");
    // Nothing typed with a base lists the base.
    EXPECT_EQ(completer.complete("", dir / "base").matches, entries({{"sub", true}}));
}

// Runs of digits compare as numbers and letter case is ignored: "file2" comes before "file10", and
// "Folder 3" before "folder 20". "b-folder" is a file in spite of its name and sorts among the
// files.
TEST(PathCompleter, SortsFoldersFirstThenByNumberAndKeepsTiesInListingOrder) {
    TempDir dir;
    for (const char* name : {"file10", "file2", "File1", "file02", "b-folder", "a"}) dir.file(name);
    dir.folder("z-folder");
    dir.folder("Folder 3");
    dir.folder("folder 20");
    // "file2" and "file02" order the same: they keep the listing's order.
    std::vector<std::string> listing;
    // Reads the folder directly, because the order in which a file system lists names need not be
    // the order of creation. The descriptor has to stay open until the last call of next.
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    Platform::DirectoryReader reader;
    reader.start(fd);
    Platform::DirectoryReader::Entry entry;
    while (reader.next(entry))
        if (entry.name == "file2" || entry.name == "file02") listing.emplace_back(entry.name);
    ::close(fd);
    // Both names must have been seen, or listing[0] and listing[1] below would read past the end.
    ASSERT_EQ(listing.size(), 2u);

    auto result = PathCompleter("/", 60).complete(dir.path() + "/", std::nullopt);
    std::vector<std::string> names;
    for (const auto& m : result.matches) names.push_back(m.name);
    const std::vector<std::string> expected = {"Folder 3", "folder 20", "z-folder", "a",     "b-folder",
                                               "File1",    listing[0],  listing[1], "file10"};
    EXPECT_EQ(names, expected);
}

TEST(PathCompleter, LimitCutsTheListButNotTheCommonPrefix) {
    // 60 names sort before the other 40; only all 100 together share just "abc-".
    TempDir dir;
    // Starting at 100 gives every number three digits, so order by number and order by text agree.
    for (int i = 0; i < 60; ++i) dir.file("abc-1-" + std::to_string(100 + i));
    for (int i = 0; i < 40; ++i) dir.file("abc-2-" + std::to_string(100 + i));
    const std::string typed = dir.path() + "/ab";
    auto limited = PathCompleter("/", 60).complete(typed, std::nullopt);
    EXPECT_EQ(limited.matches.size(), 60u);
    EXPECT_EQ(limited.matches.front().name, "abc-1-100");
    EXPECT_EQ(limited.matches.back().name, "abc-1-159");
    // The 60 names kept share "abc-1-1", so a prefix taken after the cut would complete too far.
    EXPECT_EQ(limited.completed, dir.path() + "/abc-");
    // Even a limit of zero leaves the completion intact, as it doesn't depend on the returned
    // matches.
    auto none = PathCompleter("/", 0).complete(typed, std::nullopt);
    EXPECT_TRUE(none.matches.empty());
    EXPECT_EQ(none.completed, dir.path() + "/abc-");
}
