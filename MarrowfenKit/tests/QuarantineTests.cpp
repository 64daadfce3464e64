/*
 * Checks how the extended attributes that mark an item as downloaded are parsed, found, removed
 * and written back. A quarantine text or an origin marks an item; a referrer alone doesn't, but is
 * removed along with the others. Most tests write raw attribute bytes to files in a temporary
 * folder, call the Quarantine functions and read the bytes back, and they skip where the folder
 * takes no user attributes. Removal returns records that restore uses to write the same bytes
 * again. One test passes in an accessor that fails on purpose, to check that an interrupted
 * removal is rolled back.
 */
#include "MarrowfenKit/FileOpError.h"
#include "MarrowfenKit/Quarantine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "TempDir.h"

using MarrowfenKit::FileOpError;
using MarrowfenKit::QuarantineInfo;
using MarrowfenKit::QuarantineRecord;
using Platform::FileURL;
namespace Quarantine = MarrowfenKit::Quarantine;
using Quarantine::Recursion;
using namespace std::chrono;
using namespace std::string_literals;

namespace {

// Finds out by writing one attribute, since support depends on the file system behind the
// temporary folder. The probe file stays there, so a test can't expect the folder to be empty.
bool userAttributesWork(const TestSupport::TempDir& dir) {
    auto probe = dir.file(".probe");
    return Platform::ExtendedAttributes::system().set(probe.path(), "probe", "x") == 0;
}

// The helpers below go through this accessor even when a test hands a failing one to remove, so
// setup and checks aren't affected by the injected errors.
const auto& xattrs = Platform::ExtendedAttributes::system();
constexpr auto origin = Quarantine::originAttribute;
constexpr auto referrer = Quarantine::referrerAttribute;
constexpr auto quarantine = Quarantine::quarantineAttribute;

// A failed ASSERT returns only from this helper; the calling test is marked as failed but runs on.
// The value carries its length, so NUL and non-UTF-8 bytes are written whole.
void put(const FileURL& url, std::string_view name, std::string_view value) {
    ASSERT_EQ(xattrs.set(url.path(), name, value), 0);
}

void flag(const FileURL& url, std::string_view value) {
    put(url, quarantine, value);
}

// No value means that the attribute is absent, which differs from one that is present but empty.
std::optional<std::string> attributeOf(const FileURL& url, std::string_view name = quarantine) {
    return xattrs.get(url.path(), name);
}

// An item's attributes among those unblocking touches, with their bytes.
using Marks = std::vector<MarrowfenKit::RemovedAttribute>;
// The result follows the order of removedAttributes, so expected marks must be listed in that
// order to compare equal. Other attributes, such as the where-froms, don't show up here.
Marks marksOf(const FileURL& url) {
    Marks marks;
    for (std::string_view name : Quarantine::removedAttributes) {
        if (auto value = attributeOf(url, name)) marks.push_back({std::string(name), *value});
    }
    return marks;
}

// The real attributes, except that the removal numbered `failingRemoval`
// (counted from 1) fails with EIO.
class FailingRemoval : public Platform::ExtendedAttributes::Access {
public:
    explicit FailingRemoval(int failingRemoval) : failing_(failingRemoval) {}
    int remove(const std::string& path, std::string_view name) const override {
        // The attribute stays in place, as the real call isn't made. The count runs on across
        // items and must match exactly, so a single removal fails and later ones go through.
        if (++removals_ == failing_) return EIO;
        return Access::remove(path, name);
    }

private:
    int failing_;
    // Mutable because remove is const in the interface but has to count its calls.
    mutable int removals_ = 0;
};

}  // namespace

// Semicolons separate the fields; the second is the date in hexadecimal seconds since 1970 and the
// third the agent. A date that can't be read is left out without losing the agent:
// "0083;65a1b2cg;Safari" still gives "Safari".
TEST(Quarantine, ParsesDateAndAgent) {
    // The same moment as 0x65a1b2c3, which is 1705095875 seconds after the start of 1970 in UTC.
    const sys_seconds jan12 = sys_days(2024y / January / 12) + 21h + 44min + 35s;
    struct Case {
        std::string text;
        std::optional<sys_seconds> date;
        // An empty field counts as no agent, not as an agent with an empty name.
        std::optional<std::string> agent;
    } cases[] = {
        {"0083;65a1b2c3;Safari;F643CD5F-6071-46AB-83AB-390BA944DEC5", jan12, "Safari"},
        {"0083;65A1B2C3;Safari", jan12, "Safari"},
        {"0083;+65a1b2c3", jan12, std::nullopt},
        {"0083", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"0083;;Chrome", std::nullopt, "Chrome"},
        {"0083;65a1b2c3;", jan12, std::nullopt},
        {"0083;65a1b2c3;Safari\n\0"s, jan12, "Safari"},
        {" \n0083;65a1b2c3;Safari ", jan12, "Safari"},
        {"0083;65a1b2cg;Safari", std::nullopt, "Safari"},
        {"0083;+;Safari", std::nullopt, "Safari"},
        {"0083;-1;Safari", std::nullopt, "Safari"},
        {"0083;10000000000000000;x", std::nullopt, "x"},  // 2^64 does not fit
        {"0083;0;x", sys_seconds{}, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QuarantineInfo info = Quarantine::parse(c.text);
        // The raw text keeps the surrounding whitespace and NUL that are trimmed from the agent.
        EXPECT_EQ(info.raw, c.text);
        EXPECT_EQ(info.date, c.date);
        EXPECT_EQ(info.agent, c.agent);
        // The sources are held in other attributes, so parsing the text alone can't fill them.
        EXPECT_TRUE(info.whereFrom.empty());
    }
}

TEST(Quarantine, ReadsInfoWithWhereFromsAndRefusesNonUtf8) {
    TestSupport::TempDir dir;
    if (!userAttributesWork(dir)) GTEST_SKIP() << "no user extended attributes here";
    auto file = dir.file("a.zip");
    flag(file, "0083;65a1b2c3;Safari;");
    const std::string whereFroms =
        R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><array>)"
        R"(<string>https://example.com/a.zip</string><string></string><string>https://example.com/</string>)"
        R"(</array></plist>)";
    put(file, Quarantine::whereFromAttribute, whereFroms);

    auto info = Quarantine::read(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->agent, "Safari");
    // The list holds three strings; the empty one in the middle is dropped.
    EXPECT_EQ(info->whereFrom, (std::vector<std::string>{"https://example.com/a.zip", "https://example.com/"}));

    EXPECT_EQ(Quarantine::read(dir.file("plain")), std::nullopt);
    auto odd = dir.file("odd");
    flag(odd, "0083;\xff\xfe;x");
    EXPECT_EQ(Quarantine::read(odd), std::nullopt);
    // Finding goes by the presence of the attribute, not by whether its text can be read.
    // Otherwise an item with odd bytes could never be unblocked.
    EXPECT_EQ(Quarantine::flagged({odd}, Recursion::itemsOnly), std::vector<FileURL>{odd});
}

TEST(Quarantine, TheOriginMarksAnItemAndGivesItsSources) {
    TestSupport::TempDir dir;
    if (!userAttributesWork(dir)) GTEST_SKIP() << "no user extended attributes here";
    const std::optional<QuarantineInfo> none;
    // Builds the expected info, with the origin ahead of the referrer in the sources. The date is
    // fixed to none because no row has a text with a readable date.
    auto info = [](std::vector<std::string> sources, std::string raw = "",
                   std::optional<std::string> agent = std::nullopt) {
        return std::optional(QuarantineInfo{std::move(raw), std::move(agent), std::nullopt, std::move(sources)});
    };
    struct Case {
        const char* what;
        Marks marks;
        // Kept apart from the info to read, since an item can be marked while there is nothing
        // readable to say about it.
        bool marked;
        std::optional<QuarantineInfo> read;
    } cases[] = {
        {"origin and referrer, as browsers and wget write them",
         {{"xdg.origin.url", "https://example.com/a.iso"}, {"xdg.referrer.url", "https://example.com/"}},
         true,
         info({"https://example.com/a.iso", "https://example.com/"})},
        {"origin alone, as curl writes it",
         {{"xdg.origin.url", "http://127.0.0.1/x"}},
         true,
         info({"http://127.0.0.1/x"})},
        {"an empty origin still marks", {{"xdg.origin.url", ""}}, true, info({})},
        {"a referrer alone does not mark", {{"xdg.referrer.url", "https://example.com/"}}, false, none},
        {"an origin that is not UTF-8 marks but says nothing", {{"xdg.origin.url", "\xff\xfe"}}, true, none},
        {"the quarantine text gives the agent, the origin the source",
         {{"xdg.origin.url", "https://example.com/b.zip"}, {"com.apple.quarantine", "0083;;Chrome;"}},
         true,
         info({"https://example.com/b.zip"}, "0083;;Chrome;", "Chrome")},
        {"a quarantine text that is not UTF-8 leaves the origin",
         {{"xdg.origin.url", "https://example.com/c"}, {"com.apple.quarantine", "0083;\xff;x"}},
         true,
         info({"https://example.com/c"})},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a file of its own, so marks from an earlier row can't leak into it.
        auto file = dir.file("f" + std::to_string(++n));
        for (const auto& mark : c.marks) put(file, mark.name, mark.value);
        EXPECT_EQ(Quarantine::flagged({file}, Recursion::itemsOnly).size(), c.marked ? 1u : 0u);
        EXPECT_EQ(Quarantine::read(file), c.read);
    }
}

TEST(Quarantine, FlaggedWalksBelowFoldersOnlyWhenAsked) {
    TestSupport::TempDir dir;
    if (!userAttributesWork(dir)) GTEST_SKIP() << "no user extended attributes here";
    auto folder = dir.folder("Downloads");
    dir.file("Downloads/clean.txt");
    put(dir.file("Downloads/linked-from.html"), referrer, "https://example.com/");
    // Hidden and one folder further down, so the walk must neither skip dot names nor stop at the
    // first level.
    auto inner = dir.file("Downloads/sub/.hidden.pkg");
    put(inner, origin, "https://example.com/.hidden.pkg");
    // A link to a marked file: Linux keeps no user attributes on links, so
    // the link is not marked, and the walk does not enter linked folders.
    ASSERT_EQ(::symlink(inner.path().c_str(), (dir / "Downloads/link").path().c_str()), 0);
    // Entering this link would find the hidden file a second time, and the one-element result
    // below would no longer match.
    ASSERT_EQ(::symlink((dir / "Downloads/sub").path().c_str(), (dir / "Downloads/sublink").path().c_str()), 0);

    EXPECT_EQ(Quarantine::flagged({folder}, Recursion::intoFolders), std::vector<FileURL>{inner});
    EXPECT_TRUE(Quarantine::flagged({folder}, Recursion::itemsOnly).empty());

    flag(folder, "0081;65a1b2c3;;");
    // A marked folder comes before what is in it. The inner file appears twice, once from the walk
    // and once as an item of its own: duplicates aren't merged.
    EXPECT_EQ(Quarantine::flagged({folder, inner}, Recursion::intoFolders),
              (std::vector<FileURL>{folder, inner, inner}));
}

TEST(Quarantine, RemoveKeepsExactBytesAndRestoreWritesThemBack) {
    TestSupport::TempDir dir;
    if (!userAttributesWork(dir)) GTEST_SKIP() << "no user extended attributes here";
    auto a = dir.file("a.dmg");
    auto b = dir.file("b.iso");
    auto c = dir.file("c.html");
    // The s suffix keeps the bytes after the NUL, which a plain literal would cut off when made
    // into a string.
    const Marks marksA{{std::string(quarantine), "0083;65a1b2c3;Safari;\0\n"s}};
    const Marks marksB{{std::string(origin), "\xff\x01 odd"}, {std::string(referrer), ""}};
    for (const auto& [url, marks] : {std::pair{a, marksA}, {b, marksB}}) {
        for (const auto& mark : marks) put(url, mark.name, mark.value);
    }
    put(b, Quarantine::whereFromAttribute, "kept");
    put(c, referrer, "https://example.com/");  // not marked: left alone
    auto link = dir / "link";
    ASSERT_EQ(::symlink("a.dmg", link.path().c_str()), 0);

    auto records = Quarantine::remove({a, dir.file("d.txt"), b, c, link}, Recursion::itemsOnly);
    // Records follow the order of the items given. The unmarked file, the file with only a
    // referrer and the link get none.
    EXPECT_EQ(records, (std::vector<QuarantineRecord>{{a.path(), marksA}, {b.path(), marksB}}));
    EXPECT_EQ(marksOf(a), Marks{});
    EXPECT_EQ(marksOf(b), Marks{});
    EXPECT_EQ(attributeOf(b, Quarantine::whereFromAttribute), "kept");
    EXPECT_EQ(attributeOf(c, referrer), "https://example.com/");

    EXPECT_TRUE(Quarantine::restore(records).empty());
    EXPECT_EQ(marksOf(a), marksA);
    EXPECT_EQ(marksOf(b), marksB);

    // A record whose item is gone gives one problem; the others are still written.
    Platform::FileSystem::removeItem(a);
    // The missing item has two attributes to write but gives one problem, not one for each
    // attribute.
    auto problems = Quarantine::restore({{a.path(), {{std::string(origin), "x"}, {std::string(quarantine), "x"}}},
                                         {b.path(), {{std::string(origin), "y"}}}});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Couldn't block “a.dmg” again: No such file or directory.");
    EXPECT_EQ(attributeOf(b, origin), "y");
    EXPECT_TRUE(Quarantine::restore({}).empty());
}

TEST(Quarantine, FailedRemovalAtAnyStepLosesNothing) {
    // Three marked items; the removal numbered k fails, for every k. The
    // attributes already removed go back byte for byte. When putting them
    // back fails too, the error names every item left unblocked.
    TestSupport::TempDir dir;
    if (!userAttributesWork(dir)) GTEST_SKIP() << "no user extended attributes here";
    // The marks stand in the order in which they are removed, since the numbering of the removals
    // below is derived from this list.
    const std::vector<std::pair<std::string, Marks>> items{
        {"a.zip",
         {{std::string(origin), "https://example.com/a.zip"},
          {std::string(referrer), "https://example.com/"},
          {std::string(quarantine), "0083;65a1b2c3;Chrome;"}}},
        {"b.iso", {{std::string(origin), "\xff bytes\0"s}}},
        {"c.pkg", {{std::string(referrer), "r"}, {std::string(quarantine), ""}}},
    };
    // Each removal in order: which item it belongs to and whether an
    // attribute of that item was removed before it.
    std::vector<std::pair<std::size_t, bool>> removals;
    // Gives six entries: three for a.zip, one for b.iso and two for c.pkg. The fifth is {2,
    // false}, the first removal on c.pkg, and the sixth is {2, true}.
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t m = 0; m < items[i].second.size(); ++m) removals.push_back({i, m > 0});
    }
    // With 0 the attributes can be written back; with EROFS every write through the injected
    // accessor fails, and so does the rollback.
    for (auto restoring : {0, EROFS}) {
        for (std::size_t k = 1; k <= removals.size(); ++k) {
            SCOPED_TRACE("removal " + std::to_string(k) + (restoring ? ", restoring fails" : ""));
            std::vector<FileURL> urls;
            for (const auto& [name, marks] : items) {
                urls.push_back(dir.file(name));
                for (const auto& mark : marks) put(urls.back(), mark.name, mark.value);
            }
            struct Faults : FailingRemoval {
                // In the initializer the inner setError is the parameter and the outer one the
                // member.
                Faults(int k, int setError) : FailingRemoval(k), setError(setError) {}
                int set(const std::string& path, std::string_view name, std::string_view value) const override {
                    return setError ? setError : Access::set(path, name, value);
                }
                int setError;
            } attributes(static_cast<int>(k), restoring);

            // Removals are numbered from 1, the vector from 0.
            const auto [failing, itemStarted] = removals[k - 1];
            std::string expected = "Couldn't unblock “" + items[failing].first + "”: Input/output error.";
            // Adds a sentence for each item that lost an attribute, in item order. For k = 5 these
            // are a.zip and b.iso; for k = 6 c.pkg joins them. When restoring works, the loop
            // doesn't run and only the first error remains.
            for (std::size_t i = 0; restoring && i <= failing; ++i) {
                // If the first removal on an item failed, it still has all its attributes and must
                // not be reported as left unblocked.
                if (i == failing && !itemStarted) break;
                expected += " Couldn't block “" + items[i].first + "” again: Read-only file system.";
            }
            try {
                Quarantine::remove(urls, Recursion::itemsOnly, attributes);
                // Reached only when remove returns normally, which would hide the injected error.
                ADD_FAILURE() << "expected a failure";
            } catch (const FileOpError& error) {
                EXPECT_EQ(error, FileOpError::failed(expected));
            }
            // Checked only when the rollback can write; every item must then have all its marks
            // again, including the ones after the failing item that were never reached.
            for (std::size_t i = 0; !restoring && i < items.size(); ++i) {
                EXPECT_EQ(marksOf(urls[i]), items[i].second);
            }
            // The next round uses the same names and needs files without attributes from this one.
            for (const auto& url : urls) Platform::FileSystem::removeItem(url);
        }
    }
}

TEST(Quarantine, SetWritesTheTextOrThrows) {
    TestSupport::TempDir dir;
    if (!userAttributesWork(dir)) GTEST_SKIP() << "no user extended attributes here";
    auto file = dir.file("x");
    Quarantine::set("0081;65a1b2c3;Tool;", file);
    EXPECT_EQ(attributeOf(file), "0081;65a1b2c3;Tool;");
    // The parent of this path is a regular file, so the write fails whatever rights the test runs
    // with.
    EXPECT_THROW(Quarantine::set("x", dir / "x/below-a-file"), FileOpError);
}
