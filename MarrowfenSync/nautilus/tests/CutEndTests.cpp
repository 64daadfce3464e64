// Emptying GNOME Files' cut after the application moved its items: only
// while GNOME Files holds its cut of exactly those items, from before its
// text is read until after.

#include "CutEnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using MarrowfenNautilus::OwnClipboard;

namespace {

// GNOME Files' clipboard in memory.
struct Clipboard {
    GObject* held = nullptr;             // the contents GNOME Files holds; null: another program's
    std::optional<std::string> text;     // their marked text; nothing: unreadable
    std::function<void()> whileReading;  // what happens meanwhile
    int reads = 0;
    int empties = 0;

    OwnClipboard forms() {
        return {
            [this] { return held; },
            [this](GObject*, OwnClipboard::MarkedText done) {
                ++reads;
                if (whileReading) whileReading();
                done(text ? std::optional<std::string_view>(*text) : std::nullopt);
            },
            [this] {
                ++empties;
                held = nullptr;
            },
        };
    }
};

struct Case {
    const char* name;
    std::vector<std::string> items;
    bool held = true;
    std::optional<std::string> text;
    bool newerWhileReading = false;
    bool read = true;  // the text is read at all
    bool ended = false;
};

const std::string cutOfTwo = "cut\nfile:///h/a\nfile:///h/b%20c";
const std::vector<std::string> two{"file:///h/a", "file:///h/b%20c"};

}  // namespace

TEST(CutEnd, EmptiesOnlyThatCutWhileGnomeFilesHoldsIt) {
    const std::vector<Case> cases{
        {.name = "that cut", .items = two, .text = cutOfTwo, .ended = true},
        {.name = "another cut", .items = {"file:///h/a"}, .text = cutOfTwo},
        {.name = "a copy of the items", .items = two, .text = "copy\nfile:///h/a\nfile:///h/b%20c"},
        {.name = "an unreadable text", .items = two, .text = std::nullopt},
        {.name = "another program's clipboard", .items = two, .held = false, .text = cutOfTwo, .read = false},
        {.name = "a newer cut while the text is read", .items = two, .text = cutOfTwo, .newerWhileReading = true},
        {.name = "an item that is no file URL", .items = {"file:///h/a", "relative"}, .text = cutOfTwo, .read = false},
        {.name = "no items", .items = {}, .text = "cut", .read = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GObject* contents = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
        GObject* newer = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
        Clipboard clipboard;
        clipboard.held = c.held ? contents : nullptr;
        clipboard.text = c.text;
        if (c.newerWhileReading) clipboard.whileReading = [&] { clipboard.held = newer; };
        std::optional<bool> answer;
        MarrowfenNautilus::endCut(clipboard.forms(), c.items, [&](bool ended) { answer = ended; });
        EXPECT_EQ(answer, c.ended);
        EXPECT_EQ(clipboard.empties, c.ended ? 1 : 0);
        EXPECT_EQ(clipboard.reads, c.read ? 1 : 0);
        // The read gave the contents back.
        EXPECT_EQ(contents->ref_count, 1u);
        g_object_unref(contents);
        g_object_unref(newer);
    }
}
