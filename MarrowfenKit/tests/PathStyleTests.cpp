#include "MarrowfenKit/PathStyle.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using MarrowfenKit::PathStyle;
using Platform::FileURL;

TEST(PathStyle, RawValuesAndTitles) {
    struct Case {
        PathStyle style;
        const char* raw;
        const char* title;
    } cases[] = {
        {PathStyle::posix, "posix", "Path"},
        {PathStyle::tilde, "tilde", "Path from ~"},
        {PathStyle::quoted, "quoted", "Path for Terminal (quoted)"},
        {PathStyle::fileURL, "fileURL", "File URL"},
        {PathStyle::name, "name", "Name Only"},
    };
    ASSERT_EQ(MarrowfenKit::allPathStyles.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(MarrowfenKit::allPathStyles[i], cases[i].style);
        EXPECT_EQ(MarrowfenKit::rawValue(cases[i].style), cases[i].raw);
        EXPECT_EQ(MarrowfenKit::title(cases[i].style), cases[i].title);
        EXPECT_EQ(MarrowfenKit::pathStyleFromRawValue(cases[i].raw), cases[i].style);
    }
    EXPECT_FALSE(MarrowfenKit::pathStyleFromRawValue("Posix"));
    EXPECT_FALSE(MarrowfenKit::pathStyleFromRawValue("Path"));
}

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

TEST(PathStyle, ShellQuoted) {
    EXPECT_EQ(MarrowfenKit::shellQuoted("it's"), "'it'\\''s'");
    EXPECT_EQ(MarrowfenKit::shellQuoted(""), "''");
    EXPECT_EQ(MarrowfenKit::shellQuoted("a b $HOME \\n `x` \"q\""), "'a b $HOME \\n `x` \"q\"'");
    EXPECT_EQ(MarrowfenKit::shellQuoted("''"), "''\\'''\\'''");
}

TEST(PathStyle, FormatsLists) {
    std::vector<FileURL> urls = {FileURL("/Users/me/a b.txt"), FileURL("/Users/me/c.txt")};
    const std::string home = "/Users/me";
    EXPECT_EQ(format(PathStyle::posix, urls, home), "/Users/me/a b.txt\n/Users/me/c.txt");
    EXPECT_EQ(format(PathStyle::tilde, urls, home), "~/a b.txt\n~/c.txt");
    EXPECT_EQ(format(PathStyle::quoted, urls, home), "'/Users/me/a b.txt' '/Users/me/c.txt'");
    EXPECT_EQ(format(PathStyle::fileURL, urls, home), "file:///Users/me/a%20b.txt\nfile:///Users/me/c.txt");
    EXPECT_EQ(format(PathStyle::name, urls, home), "a b.txt\nc.txt");
    for (PathStyle style : MarrowfenKit::allPathStyles) {
        EXPECT_EQ(format(style, std::vector<FileURL>{}, home), "");
    }
}

TEST(PathStyle, StandardizesEveryStyleButName) {
    FileURL url("/Users/me/x/../Docs/./f.txt");
    const std::string home = "/Users/me";
    EXPECT_EQ(format(PathStyle::posix, url, home), "/Users/me/Docs/f.txt");
    EXPECT_EQ(format(PathStyle::tilde, url, home), "~/Docs/f.txt");
    EXPECT_EQ(format(PathStyle::quoted, url, home), "'/Users/me/Docs/f.txt'");
    EXPECT_EQ(format(PathStyle::fileURL, url, home), "file:///Users/me/Docs/f.txt");
    EXPECT_EQ(format(PathStyle::name, url, home), "f.txt");
    EXPECT_EQ(format(PathStyle::name, FileURL("/a/b/.."), home), "..");
    EXPECT_EQ(format(PathStyle::name, FileURL("/Users/me/Docs/"), home), "Docs");
    EXPECT_EQ(format(PathStyle::posix, FileURL("/Users/me/Docs/"), home), "/Users/me/Docs");
}

TEST(PathStyle, FileURLOfAFolderEndsWithASlash) {
    TestSupport::TempDir dir;
    FileURL folder = dir.folder("a folder");
    FileURL file = dir.file("a file");
    EXPECT_EQ(format(PathStyle::fileURL, folder, ""), folder.urlString() + "/");
    EXPECT_EQ(format(PathStyle::fileURL, FileURL(folder.path() + "/"), ""), folder.urlString() + "/");
    EXPECT_EQ(format(PathStyle::fileURL, file, ""), file.urlString());
    EXPECT_EQ(format(PathStyle::fileURL, FileURL("/"), ""), "file:///");
}
