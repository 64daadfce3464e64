/*
 * Pins down how FileURL takes paths apart, normalizes them, turns them into file: strings and
 * back, and decides whether one path lies within another. The expectations are literal strings, so
 * a change in how slashes, dots or bytes are treated shows up as a failed comparison.
 */
#include "Platform/FileURL.h"

#include <gtest/gtest.h>

using Platform::FileURL;

TEST(FileURL, Components) {
    struct Case {
        const char* path;
        const char* last;
        const char* extension;
        const char* parent;
    } cases[] = {
        {"/Users/a/Docs/", "Docs", "", "/Users/a"},
        {"/a/report.pdf", "report.pdf", "pdf", "/a"},
        {"/a/archive.tar.gz", "archive.tar.gz", "gz", "/a"},
        {"/a/.profile", ".profile", "", "/a"},
        {"/a/name.", "name.", "", "/a"},
        {"/top", "top", "", "/"},
        {"/", "/", "", "/"},
    };
    for (const auto& c : cases) {
        FileURL url(c.path);
        EXPECT_EQ(url.lastPathComponent(), c.last) << c.path;
        EXPECT_EQ(url.pathExtension(), c.extension) << c.path;
        // The parent of the root is the root itself, so a loop that climbs by parents has to stop
        // when the path no longer changes.
        EXPECT_EQ(url.deletingLastPathComponent().path(), c.parent) << c.path;
    }
}

TEST(FileURL, Standardized) {
    // The dot goes, b is cancelled by the two dots, and the doubled and trailing slashes collapse,
    // which leaves /a/c/d.
    EXPECT_EQ(FileURL("/a/./b/../c//d/").standardized().path(), "/a/c/d");
    EXPECT_EQ(FileURL("/..").standardized().path(), "/");
    EXPECT_EQ(FileURL("/a").appending("b c").path(), "/a/b c");
    EXPECT_EQ(FileURL("/").appending("b").path(), "/b");
}

TEST(FileURL, URLStringRoundTrip) {
    FileURL url("/tmp/a b/ü&%#+.txt");
    // Escaping works on UTF-8 bytes, so ü becomes the two escapes %C3%BC, while slashes stay as
    // separators.
    EXPECT_EQ(url.urlString(), "file:///tmp/a%20b/%C3%BC%26%25%23%2B.txt");
    auto back = FileURL::fromURLString(url.urlString());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, url);
    EXPECT_FALSE(FileURL::fromURLString("http://x/y"));
    // %00 would decode to a NUL byte, and %2 below lacks its second hex digit.
    EXPECT_FALSE(FileURL::fromURLString("file:///a%00b"));
    EXPECT_FALSE(FileURL::fromURLString("file:///a%2"));
}

TEST(FileURL, SameOrInsideComparesBytesThenCanonicalForms) {
    struct Case {
        const char* inner;
        const char* outer;
        bool inside;
    } cases[] = {
        {"/a/b", "/a/b", true},
        {"/a/b/c", "/a/b", true},
        {"/a/bc", "/a/b", false},
        {"/a", "/a/b", false},
        {"/anything", "/", true},
        {"/a/caf\u00E9/x", "/a/cafe\u0301", true},  // composed inside decomposed
        {"/a/cafe\u0301", "/a/caf\u00E9", true},
        {"/a/caf\xE9/x", "/a/caf\xE9", true},  // not UTF-8: the bytes decide
        {"/a/caf\xE9x", "/a/caf\xE9", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileURL(c.inner).isSameOrInside(FileURL(c.outer)), c.inside) << c.inner << " in " << c.outer;
    }
}
