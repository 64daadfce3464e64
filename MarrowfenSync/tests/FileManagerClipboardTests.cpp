/*
 * Checks the formats a path or a cut is offered in on the clipboard, byte for byte. The cut's
 * texts are also fed to the MarrowfenKit readers, so that writer and reader agree on the same
 * items in the same order. Path lists that cannot form a cut have to give no formats at all.
 */
#include "MarrowfenSync/FileManagerClipboard.h"

#include "MarrowfenKit/FileManagerCut.h"
#include "MarrowfenKit/FinderCommand.h"

#include <gtest/gtest.h>

namespace Clipboard = MarrowfenSync::FileManagerClipboard;
using Clipboard::Format;
using Platform::FileURL;

TEST(FileManagerClipboard, TextIsPlainTextAndNamesNeedNotBeUTF8) {
    EXPECT_EQ(
        Clipboard::textFormats("/home/me/a b.txt"),
        (std::vector<Format>{{"text/plain;charset=utf-8", "/home/me/a b.txt"}, {"text/plain", "/home/me/a b.txt"}}));
    // A name that is not UTF-8 travels as its bytes, as UTF-8 text only.
    EXPECT_EQ(Clipboard::textFormats("/tmp/caf\xE9"),
              (std::vector<Format>{{"text/plain;charset=utf-8", "/tmp/caf\xE9"}}));
}

// The file managers read the cut back from the marks; GNOME Files' mark
// decides for the application as it does for GNOME Files' own cut.
TEST(FileManagerClipboard, ACutIsMarkedAsTheFileManagersMarkTheirOwn) {
    // The space has to become %20 and the lone byte E9 %E9, so a name is escaped byte by byte
    // without being valid UTF-8.
    const std::vector<std::string> paths = {"/tmp/a b.txt", "/tmp/caf\xE9", "/tmp/dir"};
    const auto formats = Clipboard::cutFormats(paths);
    ASSERT_TRUE(formats);
    // Stops the test here if a format is missing, because the lines below index all three.
    ASSERT_EQ(formats->size(), std::size_t(3));
    EXPECT_EQ((*formats)[0], (Format{"x-special/gnome-copied-files",
                                     "cut\nfile:///tmp/a%20b.txt\nfile:///tmp/caf%E9\nfile:///tmp/dir"}));
    // Here CRLF ends every line, the last included, while the GNOME text puts a bare LF between
    // lines and none at the end.
    EXPECT_EQ((*formats)[1],
              (Format{"text/uri-list", "file:///tmp/a%20b.txt\r\nfile:///tmp/caf%E9\r\nfile:///tmp/dir\r\n"}));
    EXPECT_EQ((*formats)[2], (Format{"application/x-kde-cutselection", "1"}));

    const std::vector<FileURL> items = {FileURL(paths[0]), FileURL(paths[1]), FileURL(paths[2])};
    EXPECT_EQ(MarrowfenKit::FileManagerCut::itemsOfGnomeCopiedFiles((*formats)[0].bytes), std::optional(items));
    EXPECT_EQ(MarrowfenKit::FileManagerCut::fileURLsOfUriList((*formats)[1].bytes), items);
}

TEST(FileManagerClipboard, NoCutOfNothingOrOfWhatIsNoAbsolutePath) {
    using Paths = std::vector<std::string>;
    // The explicit length 8 keeps the NUL and the "b" after it, which a plain literal would lose.
    for (const auto& paths : {Paths{}, Paths{"relative/a"}, Paths{"/tmp/a", ""}, Paths{std::string("/tmp/a\0b", 8)},
                              Paths(MarrowfenKit::FinderCommand::maxItems + 1, "/tmp/a")}) {
        EXPECT_EQ(Clipboard::cutFormats(paths), std::nullopt) << paths.size();
    }
    // The limit itself is still accepted; one path more was refused above.
    EXPECT_TRUE(Clipboard::cutFormats(Paths(MarrowfenKit::FinderCommand::maxItems, "/tmp/a")));
}
