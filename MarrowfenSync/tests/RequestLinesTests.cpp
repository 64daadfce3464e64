/*
 * Feeds RequestLines text in chunks and checks the lines that its handler receives. The handler
 * gets a view of each line, or nullopt for one over the limit, and its result says whether to go
 * on. After the last chunk, finish hands over a line that had no line feed.
 */
#include "MarrowfenSync/RequestLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using MarrowfenSync::RequestLines;

TEST(RequestLines, SplitsChunksIntoLines) {
    // "!" stands for a line reported as too long.
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    } cases[] = {
        {"lines with line feeds", {"a\nb\n"}, {"a", "b"}},
        {"a last line without its line feed", {"a\nlast"}, {"a", "last"}},
        {"empty lines are passed over", {"\n\na\n\n"}, {"a"}},
        {"a line across chunks", {"ab", "c\nd", "e\n"}, {"abc", "de"}},
        {"a line of exactly the limit", {"12345678\n"}, {"12345678"}},
        {"an over-long line is skipped to its line feed", {"123456789\nok\n"}, {"!", "ok"}},
        {"an over-long line across chunks", {"12345", "6789", "0123\nok"}, {"!", "ok"}},
        {"an over-long last line without its line feed", {"ok\n", "1234567890"}, {"ok", "!"}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit leaves out the line feed: "12345678" passes, while "123456789" is reported
        // once, as "!", however many chunks it spans.
        RequestLines splitter(8);
        std::vector<std::string> seen;
        auto handler = [&](std::optional<std::string_view> line) {
            seen.push_back(line ? std::string(*line) : "!");
            return true;
        };
        for (const auto& chunk : c.chunks) EXPECT_TRUE(splitter.feed(chunk, handler));
        EXPECT_TRUE(splitter.finish(handler));
        EXPECT_EQ(seen, c.lines);
    }
}

TEST(RequestLines, AHandlerCanStopTheInput) {
    RequestLines splitter(8);
    std::vector<std::string> seen;
    auto handler = [&](std::optional<std::string_view> line) {
        seen.emplace_back(line.value_or("!"));
        return false;
    };
    // "b" came in the same chunk, yet the handler is not called for it once it has returned false.
    EXPECT_FALSE(splitter.feed("a\nb\n", handler));
    EXPECT_EQ(seen, std::vector<std::string>{"a"});
}
