#include "MarrowfenSync/CutWatch.h"

#include <gtest/gtest.h>

#include <string>

using MarrowfenKit::FileManagerCut::Report;
using MarrowfenSync::CutWatch;
using Platform::FileURL;

// What GNOME Files' clipboard shows one change after another, and what the
// extension then tells the application.
TEST(CutWatch, ReportsEachNewCutAndOneEnd) {
    CutWatch watch;
    const Report a = Report::cut({FileURL("/h/a"), FileURL("/h/b c")});
    const Report d = Report::cut({FileURL("/h/d")});

    EXPECT_EQ(watch.changed(std::nullopt), std::nullopt);  // nothing cut yet: nothing ends
    EXPECT_EQ(watch.changed("copy\nfile:///h/a"), std::nullopt);
    EXPECT_EQ(watch.changed("cut\nfile:///h/a\nfile:///h/b%20c"), a);
    EXPECT_EQ(watch.latest(), a);
    EXPECT_EQ(watch.changed("cut\nfile:///h/a\nfile:///h/b%20c"), std::nullopt);  // the same cut again
    EXPECT_EQ(watch.changed("cut\nfile:///h/d"), d);
    EXPECT_EQ(watch.changed("copy\nfile:///h/d"), Report::ended());
    EXPECT_EQ(watch.latest(), std::nullopt);
    EXPECT_EQ(watch.changed(std::nullopt), std::nullopt);  // ended once

    // Other contents, a cut of no local file, or an unreadable text end a cut.
    for (std::optional<std::string> other : {std::optional<std::string>(), std::optional<std::string>("cut"),
                                             std::optional<std::string>("cut\nsmb://server/share/x")}) {
        EXPECT_EQ(watch.changed("cut\nfile:///h/a"), Report::cut({FileURL("/h/a")}));
        EXPECT_EQ(watch.changed(other), Report::ended());
    }
}

TEST(CutWatch, ATextTooLongIsNoCut) {
    CutWatch watch;
    std::string text = "cut\nfile:///h/";
    text.append(CutWatch::maxTextBytes - text.size(), 'x');
    ASSERT_TRUE(watch.changed(text));
    text += 'x';
    EXPECT_EQ(watch.changed(text), Report::ended());
}

// The test before the extension empties GNOME Files' cut: that very cut, not
// a copy, another cut or the same items in another order.
TEST(CutWatch, IsCutOfExactlyTheseItems) {
    const std::vector<FileURL> items{FileURL("/h/a"), FileURL("/h/b c")};
    EXPECT_TRUE(MarrowfenSync::isCutOf("cut\nfile:///h/a\nfile:///h/b%20c", items));
    EXPECT_TRUE(MarrowfenSync::isCutOf("cut\r\nfile:///h/a\r\nfile:///h/b%20c\r\n", items));
    for (const char* other : {"copy\nfile:///h/a\nfile:///h/b%20c", "cut\nfile:///h/b%20c\nfile:///h/a",
                              "cut\nfile:///h/a", "cut\nfile:///h/a\nfile:///h/b%20c\nfile:///h/d", "cut", ""}) {
        EXPECT_FALSE(MarrowfenSync::isCutOf(other, items)) << other;
    }
    EXPECT_FALSE(MarrowfenSync::isCutOf("cut", {}));
}
