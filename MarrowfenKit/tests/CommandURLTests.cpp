/*
 * Pins the URL form of a Finder command against literal text: what url() writes, which URLs
 * fromURL() reads or refuses, and how an origin pair rides along without disturbing the command.
 * Writer and reader are checked apart and then against each other by a round trip, so a mistake
 * both share still shows in the literal URLs. The rest covers the item limit and the folder a
 * command leads to, where small lambdas answer whether a path is a folder.
 */
#include "MarrowfenKit/CommandOrigin.h"
#include "MarrowfenKit/FinderCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using MarrowfenKit::FinderAction;
using MarrowfenKit::FinderCommand;
using Platform::FileURL;

namespace {

std::vector<FileURL> urls(std::initializer_list<const char*> paths) {
    std::vector<FileURL> out;
    for (const char* path : paths) out.emplace_back(path);
    return out;
}

// Each pair brings its own leading "&", so the result must follow a URL that already has a first
// pair: a count of 2 gives "&item=/x/0&item=/x/1". The prefix goes in unescaped and has to be
// legal query text that starts with "/".
std::string manyItems(int count, const std::string& prefix = "/x/") {
    std::string query;
    for (int i = 0; i < count; ++i) query += "&item=" + prefix + std::to_string(i);
    return query;
}

}  // namespace

// The whole text is compared, so the order of the pairs is pinned too: action, option, target,
// alt, then the items.
TEST(FinderCommand, WritesTheDocumentedURL) {
    FinderCommand command(FinderAction::copyPath, "tilde", FileURL("/Users/me/Documents"),
                          urls({"/Users/me/Documents/Q&A notes.txt"}));
    EXPECT_EQ(command.url(),
              "marrowfen://run?action=copyPath&option=tilde&target=/Users/me/Documents"
              "&item=/Users/me/Documents/Q%26A%20notes.txt");

    FinderCommand bare(FinderAction::goTo);
    EXPECT_EQ(bare.url(), "marrowfen://run?action=goTo");

    // An empty option is still written, as "option=", since the reader tells it from no option.
    // The trailing slash of "/a/" goes, but the root keeps its own.
    FinderCommand full(FinderAction::sendTo, "", FileURL("/"), urls({"/a/", "/b"}), true);
    EXPECT_EQ(full.url(), "marrowfen://run?action=sendTo&option=&target=/&alt=1&item=/a&item=/b");
}

TEST(FinderCommand, EscapesOnlyWhatAQueryItemMust) {
    FinderCommand command(FinderAction::cut, "a=b&c#d%e f+g/h:i?j@k", std::nullopt,
                          urls({"/tmp/Ünïcode ✓\t[x]\"<>\\^`{|}"}));
    // In the option "=", "&", "#", "%" and the space are escaped, while "+", "/", ":", "?" and "@"
    // stay. Other text is escaped byte by byte in its UTF-8 form with capital hex digits: "Ü"
    // becomes %C3%9C and "✓" becomes %E2%9C%93.
    EXPECT_EQ(command.url(),
              "marrowfen://run?action=cut&option=a%3Db%26c%23d%25e%20f+g/h:i?j@k"
              "&item=/tmp/%C3%9Cn%C3%AFcode%20%E2%9C%93%09%5Bx%5D%22%3C%3E%5C%5E%60%7B%7C%7D");
}

TEST(FinderCommand, RoundTripsAwkwardNames) {
    // "%41 not an escape" must not come back as "A", so the writer has to escape the percent sign
    // itself. The last name is 12 bytes, of which the first two are not UTF-8: names travel as
    // bytes and must not be repaired on the way.
    const std::vector<std::string> names = {
        "a b.txt",           "Q&A.txt",
        "100%.txt",          "1+1=2.txt",
        "#1 tag#.txt",       "Ünïcödé 日本語.txt",
        "%41 not an escape", "semi;colon,comma'quote(paren)*!$",
        "tab\tand\nnewline", std::string("\xff\xfe raw bytes", 12),
    };
    for (const auto& name : names) {
        FinderCommand command(FinderAction::rename, "opt " + name, FileURL("/Users/me/" + name + " dir"),
                              {FileURL("/Users/me/" + name), FileURL("/Users/me/other " + name)}, true);
        auto back = FinderCommand::fromURL(command.url());
        ASSERT_TRUE(back) << command.url();
        EXPECT_EQ(*back, command) << command.url();
    }
}

TEST(FinderCommand, ReadsPairsByTheirRules) {
    struct Case {
        const char* url;
        FinderAction action;
        // An absent value means no such pair was read; for the option that differs from "", which
        // is a pair with nothing after its "=".
        std::optional<std::string> option;
        std::optional<std::string> target;
        std::vector<std::string> items;
        bool alternate;
    };
    // Names of pairs are decoded as well as values: "act%69on" is read as "action". Standardizing
    // "/a/./b/../c/" drops the ".", lets ".." cancel "b" and removes the last slash, which leaves
    // "/a/c".
    const Case cases[] = {
        {"MARROWFEN://run?action=cut", FinderAction::cut, {}, {}, {}, false},
        {"MarrowFen://run?action=cut&item=/a", FinderAction::cut, {}, {}, {"/a"}, false},
        // The first action counts; a later bad one is never looked at.
        {"marrowfen://run?action=goTo&action=bogus", FinderAction::goTo, {}, {}, {}, false},
        // A target without "=" is no target; a later bad target is ignored.
        {"marrowfen://run?action=cut&target", FinderAction::cut, {}, {}, {}, false},
        {"marrowfen://run?action=cut&target=/a&target=rel", FinderAction::cut, {}, "/a", {}, false},
        // Targets and items are standardized.
        {"marrowfen://run?action=cut&target=/a/./b/../c/&item=/x/../y", FinderAction::cut, {}, "/a/c", {"/y"}, false},
        // alt counts only as exactly "1".
        {"marrowfen://run?action=cut&alt=1", FinderAction::cut, {}, {}, {}, true},
        {"marrowfen://run?action=cut&alt=true", FinderAction::cut, {}, {}, {}, false},
        {"marrowfen://run?action=cut&alt=0", FinderAction::cut, {}, {}, {}, false},
        {"marrowfen://run?action=cut&alt", FinderAction::cut, {}, {}, {}, false},
        {"marrowfen://run?action=cut&alt=0&alt=1", FinderAction::cut, {}, {}, {}, false},
        // An empty option is the empty text; no "=" is no option.
        {"marrowfen://run?action=newFile&option=", FinderAction::newFile, "", {}, {}, false},
        {"marrowfen://run?action=newFile&option", FinderAction::newFile, {}, {}, {}, false},
        {"marrowfen://run?action=newFile&option=a=b", FinderAction::newFile, "a=b", {}, {}, false},
        // Escaped slashes decode before the path test; "+" stays "+".
        {"marrowfen://run?action=cut&target=%2FUsers%2Fme&item=/a+b",
         FinderAction::cut,
         {},
         "/Users/me",
         {"/a+b"},
         false},
        {"marrowfen://run?act%69on=cut&item=%2f%c3%bc", FinderAction::cut, {}, {}, {"/\xC3\xBC"}, false},
        // Other names, empty pairs, user, port, path and fragment are not examined.
        {"marrowfen://user:pw@run:123/some/path?&x=1&&action=folderSize&Item=rel#frag&item=rel",
         FinderAction::folderSize,
         {},
         {},
         {},
         false},
        {"marrowfen://run:?action=cut", FinderAction::cut, {}, {}, {}, false},
    };
    for (const auto& c : cases) {
        auto command = FinderCommand::fromURL(c.url);
        ASSERT_TRUE(command) << c.url;
        EXPECT_EQ(command->action, c.action) << c.url;
        EXPECT_EQ(command->option, c.option) << c.url;
        EXPECT_EQ(command->target.has_value(), c.target.has_value()) << c.url;
        // Both sides must hold a target before either is read; a target on one side alone has
        // already failed the check above.
        if (c.target && command->target) {
            EXPECT_EQ(command->target->path(), *c.target) << c.url;
        }
        std::vector<std::string> items;
        for (const auto& item : command->items) items.push_back(item.path());
        EXPECT_EQ(items, c.items) << c.url;
        EXPECT_EQ(command->alternate, c.alternate) << c.url;
    }
}

TEST(FinderCommand, RejectsWhatIsNotACommand) {
    const char* const cases[] = {
        // Scheme and host.
        "",
        "run?action=cut",
        "http://run?action=cut",
        "marrowfenx://run?action=cut",
        "marrowfen:run?action=cut",
        "marrowfen:/run?action=cut",
        "marrowfen://RUN?action=cut",
        "marrowfen://Run?action=cut",
        "marrowfen://?action=cut",
        "marrowfen://runner?action=cut",
        "marrowfen://r%75n?action=cut",
        "marrowfen://run:8x?action=cut",
        "1marrowfen://run?action=cut",
        // No query, an empty query, no action.
        "marrowfen://run",
        "marrowfen://run?",
        "marrowfen://run/?",
        "marrowfen://run?#action=cut",
        "marrowfen://run?item=/a",
        "marrowfen://run?Action=cut",
        // Bad actions.
        "marrowfen://run?action=Cut",
        "marrowfen://run?action",
        "marrowfen://run?action=",
        "marrowfen://run?action=nope&action=cut",
        "marrowfen://run?action=cut+",
        // Bad targets.
        "marrowfen://run?action=cut&target=relative/path",
        "marrowfen://run?action=cut&target=",
        "marrowfen://run?action=cut&target=~/x",
        "marrowfen://run?action=cut&target=/a%00b",
        // Bad items among good ones.
        "marrowfen://run?action=cut&item=/a&item&item=/b",
        "marrowfen://run?action=cut&item=/a&item=&item=/b",
        "marrowfen://run?action=cut&item=/a&item=b",
        "marrowfen://run?action=cut&item=/a%00",
        // Not URL text: raw spaces, controls, non-ASCII, broken escapes.
        "marrowfen://run?action=cut&item=/a b",
        "marrowfen://run?action=cut&item=/\xC3\xBC",
        "marrowfen://run?action=cut\n",
        "marrowfen://run?action=cut&item=/a%2",
        "marrowfen://run?action=cut&item=/a%zz",
        "marrowfen://run?action=cut&x=%",
    };
    for (const char* url : cases) EXPECT_FALSE(FinderCommand::fromURL(url)) << url;
}

TEST(FinderCommand, KeepsAtMostTwoThousandItems) {
    auto read = FinderCommand::fromURL("marrowfen://run?action=cut" + manyItems(2001));
    ASSERT_TRUE(read);
    // Must stop the test on failure, since front() and back() of an empty list are undefined. Of
    // the items 0 to 2000 the first 2000 stay, so the last one is 1999.
    ASSERT_EQ(read->items.size(), FinderCommand::maxItems);
    EXPECT_EQ(read->items.front().path(), "/x/0");
    EXPECT_EQ(read->items.back().path(), "/x/1999");

    // Items beyond the kept ones are still checked.
    EXPECT_FALSE(FinderCommand::fromURL("marrowfen://run?action=cut" + manyItems(2000) + "&item=rel"));

    std::vector<FileURL> many;
    for (int i = 0; i < 2005; ++i) many.emplace_back("/y/" + std::to_string(i));
    FinderCommand made(FinderAction::cut, std::nullopt, std::nullopt, many);
    EXPECT_EQ(made.items.size(), 2000u);
    EXPECT_EQ(made.items.back().path(), "/y/1999");

    // Assigned after construction, every item is written; the reader cuts.
    made.items = many;
    std::string text = made.url();
    EXPECT_NE(text.find("&item=/y/2004"), std::string::npos);
    // 2005 items were written and 2000 are read, so a command filled past the limit by assignment
    // comes back shorter.
    auto back = FinderCommand::fromURL(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->items.size(), 2000u);
}

// folder() prefers the target, then takes the folder that holds the first item, and has no answer
// without both. For "/a/b/x.txt" and "/c/y.txt" that is "/a/b"; the second item has no say.
TEST(FinderCommand, Folders) {
    EXPECT_FALSE(FinderCommand(FinderAction::newFile).folder());
    FinderCommand twoFolders(FinderAction::newFile, std::nullopt, std::nullopt, urls({"/a/b/x.txt", "/c/y.txt"}));
    EXPECT_EQ(twoFolders.folder(), FileURL("/a/b"));
    FinderCommand withTarget(FinderAction::newFile, std::nullopt, FileURL("/t"), urls({"/a/b/x.txt"}));
    EXPECT_EQ(withTarget.folder(), FileURL("/t"));

    // Shared by both lambdas below, to show when terminalFolder() asks about a path at all: once
    // for a single item, and not for two items or none, so the count stays at 2 to the end.
    int calls = 0;
    auto folderTest = [&calls](const FileURL&) {
        ++calls;
        return true;
    };
    auto fileTest = [&calls](const FileURL&) {
        ++calls;
        return false;
    };

    FinderCommand one(FinderAction::openTerminal, std::nullopt, FileURL("/t"), urls({"/a/dir"}));
    EXPECT_EQ(one.terminalFolder(folderTest), FileURL("/a/dir"));
    EXPECT_EQ(one.terminalFolder(fileTest), FileURL("/t"));
    EXPECT_EQ(calls, 2);

    FinderCommand two(FinderAction::openTerminal, std::nullopt, FileURL("/t"), urls({"/a/dir", "/b"}));
    EXPECT_EQ(two.terminalFolder(folderTest), FileURL("/t"));
    FinderCommand none(FinderAction::openTerminal);
    EXPECT_FALSE(none.terminalFolder(folderTest));
    EXPECT_EQ(calls, 2);
}

TEST(CommandOrigin, TravelsBesideTheCommandInItsURL) {
    using MarrowfenKit::CommandOrigin;
    // The target ends in the very words of an origin pair, so looking for that text anywhere in
    // the URL would not do.
    const FinderCommand command(FinderAction::newFile, "text", FileURL("/home/me/from=dolphin"));
    const std::string url = MarrowfenKit::withOrigin(command.url(), CommandOrigin::dolphin);
    EXPECT_EQ(url, command.url() + "&from=dolphin");
    // The command reads as before, and the origin comes back.
    EXPECT_EQ(FinderCommand::fromURL(url), command);
    EXPECT_EQ(MarrowfenKit::originOf(url), CommandOrigin::dolphin);
    EXPECT_EQ(MarrowfenKit::withOrigin(command.url(), CommandOrigin::unknown), command.url());

    // Only a pair named exactly "from" with a known value counts: a path
    // that holds the words, another letter case or value, no pair at all.
    for (const char* other :
         {"marrowfen://run?action=goTo&target=/from=dolphin", "marrowfen://run?action=goTo&item=/x%26from=dolphin",
          "marrowfen://run?action=goTo&From=dolphin", "marrowfen://run?action=goTo&from=Dolphin",
          "marrowfen://run?action=goTo&from", "marrowfen://run?action=goTo#&from=dolphin",
          "marrowfen://run?action=goTo&from=&from=dolphin", "marrowfen://run?action=goTo"}) {
        // In these rows the words stand inside a value, behind an escaped "&" or in the fragment,
        // or the pair does not match exactly. With "from=&from=dolphin" the empty first pair
        // decides, and the good one after it is not reached.
        EXPECT_EQ(MarrowfenKit::originOf(other), CommandOrigin::unknown) << other;
    }
    // The first "from" pair wins wherever it stands in the query, even before the action.
    EXPECT_EQ(MarrowfenKit::originOf("marrowfen://run?from=dolphin&action=goTo&from=x"), CommandOrigin::dolphin);
}
