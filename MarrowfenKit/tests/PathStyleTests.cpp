/*
 * Checks the texts a path can be written as: plain, shortened with ~, quoted for a shell, as a
 * file URL, or by name alone. Shortening and quoting are first tested by themselves, then each
 * style goes through format with two items, one item and none. All of this works on made-up paths
 * except the slash after a folder's URL, which is tested with real items on disk.
 */
#include "MarrowfenKit/PathStyle.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using MarrowfenKit::PathStyle;
using Platform::FileURL;

// The home must end at a component border: "/Users/meg/x" begins with the letters of "/Users/me"
// but isn't below it. A home of "/" or an empty one shortens nothing.
TEST(PathStyle, TildePath) {
    struct Case {
        const char* path;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/Users/me", "/Users/me", "~"},
        {"/Users/me", "/Users/me/", "~"},
        {"/Users/me/Documents/a.txt", "/Users/me", "~/Documents/a.txt"},
        {"/Users/me/Documents/a.txt", "/Users/me/", "~/Documents/a.txt"},
        {"/Users/meg/x", "/Users/me", "/Users/meg/x"},
        {"/Users/me/x", "/", "/Users/me/x"},
        {"/", "/", "/"},
        {"/Users/me/x", "", "/Users/me/x"},
        {"/Users/me/x", "/Users/me//", "/Users/me/x"},  // only one trailing slash is dropped
        {"/other", "/Users/me", "/other"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MarrowfenKit::tildePath(c.path, c.home), c.expected) << c.path << " home " << c.home;
    }
}

// A single quote can't stand inside single quotes, so each one closes the string, adds an escaped
// quote and opens a new string. Everything else, such as $HOME or a backslash, stays literal.
TEST(PathStyle, ShellQuoted) {
    EXPECT_EQ(MarrowfenKit::shellQuoted("it's"), "'it'\\''s'");
    EXPECT_EQ(MarrowfenKit::shellQuoted(""), "''");
    EXPECT_EQ(MarrowfenKit::shellQuoted("a b $HOME \\n `x` \"q\""), "'a b $HOME \\n `x` \"q\"'");
    EXPECT_EQ(MarrowfenKit::shellQuoted("''"), "''\\'''\\'''");
}

TEST(PathStyle, FormatsEachStyle) {
    const std::string home = "/Users/me";
    const std::vector<FileURL> list = {FileURL("/Users/me/a b.txt"), FileURL("/Users/me/c.txt")};
    const FileURL unstandardized("/Users/me/x/../Docs/./f.txt");
    struct Case {
        PathStyle style;
        const char* list;          // the two items, joined
        const char* standardized;  // the one item, standardized except by `name`
    } cases[] = {
        {PathStyle::posix, "/Users/me/a b.txt\n/Users/me/c.txt", "/Users/me/Docs/f.txt"},
        {PathStyle::tilde, "~/a b.txt\n~/c.txt", "~/Docs/f.txt"},
        {PathStyle::quoted, "'/Users/me/a b.txt' '/Users/me/c.txt'", "'/Users/me/Docs/f.txt'"},
        {PathStyle::fileURL, "file:///Users/me/a%20b.txt\nfile:///Users/me/c.txt", "file:///Users/me/Docs/f.txt"},
        {PathStyle::name, "a b.txt\nc.txt", "f.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(MarrowfenKit::rawValue(c.style));
        EXPECT_EQ(format(c.style, list, home), c.list);
        EXPECT_EQ(format(c.style, unstandardized, home), c.standardized);
        // No items give an empty text in the quoted style too, not a pair of quotes.
        EXPECT_EQ(format(c.style, std::vector<FileURL>{}, home), "");
    }
    // The name is the last component as written; standardizing first would give "a".
    EXPECT_EQ(format(PathStyle::name, FileURL("/a/b/.."), home), "..");
    EXPECT_EQ(format(PathStyle::name, FileURL("/Users/me/Docs/"), home), "Docs");
    EXPECT_EQ(format(PathStyle::posix, FileURL("/Users/me/Docs/"), home), "/Users/me/Docs");
}

TEST(PathStyle, FileURLOfAFolderEndsWithASlash) {
    TestSupport::TempDir dir;
    FileURL folder = dir.folder("a folder");
    FileURL file = dir.file("a file");
    // The folder gets exactly one slash, whether or not its URL came with one.
    EXPECT_EQ(format(PathStyle::fileURL, folder, ""), folder.urlString() + "/");
    EXPECT_EQ(format(PathStyle::fileURL, FileURL(folder.path() + "/"), ""), folder.urlString() + "/");
    EXPECT_EQ(format(PathStyle::fileURL, file, ""), file.urlString());
    EXPECT_EQ(format(PathStyle::fileURL, FileURL("/"), ""), "file:///");
}
