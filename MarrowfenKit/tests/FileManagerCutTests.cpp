#include "MarrowfenKit/FileManagerCut.h"
#include "MarrowfenKit/FinderCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using MarrowfenKit::FileManagerCut::itemsOfGnomeCopiedFiles;
using MarrowfenKit::FileManagerCut::Report;
using Platform::FileURL;

TEST(FileManagerCut, ReadsGnomeFilesCutMarks) {
    using Items = std::optional<std::vector<FileURL>>;
    // "%20" is decoded to a space and the "\r" before the line break is dropped, so the first item
    // is "/a b".
    EXPECT_EQ(itemsOfGnomeCopiedFiles("cut\nfile:///a%20b\r\nfile:///c"), Items({FileURL("/a b"), FileURL("/c")}));
    // Lines that are no local files are left out; a cut of none is still a cut.
    EXPECT_EQ(itemsOfGnomeCopiedFiles("cut\nsftp://host/x\n#note\nfile:///d"), Items({FileURL("/d")}));
    EXPECT_EQ(itemsOfGnomeCopiedFiles("cut"), Items(std::vector<FileURL>{}));
    EXPECT_EQ(itemsOfGnomeCopiedFiles("copy\nfile:///a"), std::nullopt);
    // The first line has to be exactly "cut"; a test for the prefix alone would take this one.
    EXPECT_EQ(itemsOfGnomeCopiedFiles("cutting\nfile:///a"), std::nullopt);
    EXPECT_EQ(itemsOfGnomeCopiedFiles(""), std::nullopt);
}

TEST(FileManagerCut, ReportsRoundTrip) {
    const Report cut = Report::cut({FileURL("/home/me/Q&A notes.txt"), FileURL("/home/me/dir/")});
    EXPECT_EQ(cut.url(), "marrowfen://fileManagerCut?state=cut&item=/home/me/Q%26A%20notes.txt&item=/home/me/dir");
    // The URL drops the trailing slash of "dir/", so the report read back is compared with one
    // built without it. The "&" inside the name must travel as %26, or it would end the item
    // early.
    EXPECT_EQ(Report::fromURL(cut.url()), Report::cut({FileURL("/home/me/Q&A notes.txt"), FileURL("/home/me/dir")}));
    EXPECT_EQ(Report::ended().url(), "marrowfen://fileManagerCut?state=ended");
    EXPECT_EQ(Report::fromURL(Report::ended().url()), Report::ended());
}

TEST(FileManagerCut, ReadsReportsAsStrictlyAsCommands) {
    for (const char* text : {
             "marrowfen://fileManagerCut?state=cut",                    // a cut of nothing
             "marrowfen://fileManagerCut?state=ended&item=/a",          // an end with items
             "marrowfen://fileManagerCut?state=moved&item=/a",          // no such state
             "marrowfen://fileManagerCut?item=/a",                      // no state
             "marrowfen://fileManagerCut?state=cut&item=relative",      // not an absolute path
             "marrowfen://fileManagerCut?state=cut&item=/a%00b",        // NUL
             "marrowfen://fileManagerCut?state=cut&item",               // an item without a value
             "marrowfen://run?state=cut&item=/a",                       // a command's host
             "other://fileManagerCut?state=cut&item=/a",                // another scheme
             "marrowfen://fileManagerCut?state=cut&item=/caf\xC3\xA9",  // bytes a URL escapes
         }) {
        EXPECT_EQ(Report::fromURL(text), std::nullopt) << text;
    }
    // Reports are not commands.
    EXPECT_EQ(MarrowfenKit::FinderCommand::fromURL(Report::ended().url()), std::nullopt);
}

TEST(FileManagerCut, KeepsAtMostTwoThousandItems) {
    std::vector<FileURL> many;
    for (int i = 0; i < 2001; ++i) many.emplace_back("/x/" + std::to_string(i));
    EXPECT_EQ(Report::cut(many).items.size(), MarrowfenKit::FinderCommand::maxItems);
    std::string url = "marrowfen://fileManagerCut?state=cut";
    for (int i = 0; i < 2001; ++i) url += "&item=/x/" + std::to_string(i);
    const auto read = Report::fromURL(url);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->items.size(), MarrowfenKit::FinderCommand::maxItems);
    // The last of the 2,000 items kept is "/x/1999": the first ones stay and the surplus "/x/2000"
    // is dropped without refusing the report.
    EXPECT_EQ(read->items.back(), FileURL("/x/1999"));
}
