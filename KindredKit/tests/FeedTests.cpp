/*
 * Tests the feed's data model, its JSON coding, the URL splitter and the settings that build
 * links. Most tests run a table of cases through one function and print the input when an
 * expectation fails. Hosts come from the shared test support, so the results do not depend on the
 * site names built into the library, apart from the one check at the end that passes no hosts.
 */
#include "KindredKit/KindredFeed.h"
#include "KindredKit/KindredSettings.h"
#include "KindredKit/KindredURL.h"
#include "TestFeeds.h"

#include <gtest/gtest.h>

using namespace KindredKit;
using KindredTests::hosts;

namespace {

// The part of the query that follows the source; the expected links below are the address,
// "?utm_source=", the source and this text.
const std::string campaign = "&utm_medium=mac-app&utm_campaign=kindred";

// Covers both conditions for a changed link, the host and the source. Sixty characters is the
// longest source accepted and 61 the shortest refused for length. A source that fails leaves the
// link as it was, whereas an address that does not parse gives no link at all.
TEST(KindredEntry, LinkAddsTheCampaignOnlyOnTheMakersSiteWithASlugSource) {
    const std::string sixty(60, 'a');
    struct Case {
        std::string url, source;
        std::optional<std::string> link;
    } cases[] = {
        {"https://www.maker.example/mac/a", "halvane", "https://www.maker.example/mac/a?utm_source=halvane" + campaign},
        {"https://maker.example/mac/a", sixty, "https://maker.example/mac/a?utm_source=" + sixty + campaign},
        // An existing query is replaced, not extended; the fragment stays.
        {"https://maker.example/a?ref=x&b=1#top", "halvane",
         "https://maker.example/a?utm_source=halvane" + campaign + "#top"},
        // Every other part is kept as written.
        {"HTTPS://Maker.Example/A%2f", "h", "HTTPS://Maker.Example/A%2f?utm_source=h" + campaign},
        // Sources that are no slug leave the link alone.
        {"https://maker.example/a", "-halvane", "https://maker.example/a"},
        {"https://maker.example/a", "", "https://maker.example/a"},
        {"https://maker.example/a", "Halvane", "https://maker.example/a"},
        {"https://maker.example/a", std::string(61, 'a'), "https://maker.example/a"},
        // Other hosts are never changed, the App Store included.
        {"https://store.example/app/id1?mt=12", "halvane", "https://store.example/app/id1?mt=12"},
        {"https://shop.maker.example/a", "halvane", "https://shop.maker.example/a"},
        {"https://maker.example.evil.example/a", "halvane", "https://maker.example.evil.example/a"},
        // No URL, no link.
        {"https://maker.example/a b", "halvane", std::nullopt},
        {"https://maker.example/caf\xC3\xA9", "halvane", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KindredTests::entry("a", c.url).link(c.source, hosts()), c.link) << c.url << " " << c.source;
    }
}

// A host name that appears only in the path or the query must not count. "store.example/app" has
// no scheme, so all of it is a path and there is no host to compare; the braces in the last case
// make the address unparsable, so both answers are false.
TEST(KindredEntry, HostTestsCompareTheParsedHostInLowerCase) {
    struct Case {
        std::string url;
        bool appStore, makerSite;
    } cases[] = {
        {"https://store.example/app/id1", true, false},
        {"https://STORE.EXAMPLE/app/id1", true, false},
        {"https://www.store.example/app", false, false},
        {"https://maker.example/a", false, true},
        {"https://WWW.Maker.example/a", false, true},
        {"https://shop.maker.example/a", false, false},
        {"https://evil.example/?store.example", false, false},
        {"https://evil.example/maker.example", false, false},
        {"store.example/app", false, false},
        {"https://maker.example/{bad}", false, false},
    };
    for (const auto& c : cases) {
        auto e = KindredTests::entry("a", c.url);
        EXPECT_EQ(e.isAppStore(hosts()), c.appStore) << c.url;
        EXPECT_EQ(e.isMakerSite(hosts()), c.makerSite) << c.url;
    }
}

TEST(KindredEntry, LocalizedNameAndDetailFallBackFieldByField) {
    auto e = KindredTests::entry("a");
    EXPECT_EQ(e.nameIn("es"), "App a");  // no overrides at all
    // Each language overrides just one field, so a lookup that took the whole override or none of
    // it would fail here. "fr" has no override and gets the entry's own name.
    e.localized = std::map<std::string, KindredEntry::Localized>{{"es", {std::nullopt, "Hace una cosa bien."}},
                                                                 {"de", {"App A", std::nullopt}}};
    EXPECT_EQ(e.nameIn("es"), "App a");
    EXPECT_EQ(e.detailIn("es"), "Hace una cosa bien.");
    EXPECT_EQ(e.nameIn("de"), "App A");
    EXPECT_EQ(e.detailIn("de"), "Does one thing well.");
    EXPECT_EQ(e.nameIn("fr"), "App a");
}

// Decoding checks structure and types, not the feed's rules: schema 2 and an empty list both
// decode, and refusing them is left to the validator. Unknown keys are ignored and 1.0 counts as a
// whole number, but 1.5 does not. Null stands for an absent optional field, yet not for a
// language's whole override or for an entry in the list.
TEST(KindredFeedCoding, DecodesByTheDocumentsKeyRules) {
    // The fields come without the enclosing braces, so that a case can add further fields before
    // it closes the object.
    const std::string entry =
        R"("id":"a","name":"A","detail":"D","symbol":"s","tint":"red","url":"https://maker.example/a")";
    struct Case {
        std::string json;
        bool decodes;
    } cases[] = {
        {R"({"schema":1,"apps":[{)" + entry + "}]}", true},
        {R"({"schema":1,"apps":[{)" + entry + R"(,"bundleId":null,"localized":null,"extra":[1]}],"more":{}})", true},
        {R"({"schema":1.0,"apps":[]})", true},
        {R"({"schema":2,"apps":[]})", true},
        {R"({"schema":1.5,"apps":[]})", false},
        {R"({"schema":"1","apps":[]})", false},
        {R"({"schema":1})", false},
        {R"({"apps":[]})", false},
        {R"({"schema":1,"apps":{}})", false},
        {R"({"schema":1,"apps":[null]})", false},
        {R"([{"schema":1,"apps":[]}])", false},
        {R"({"schema":1,"apps":[{"id":"a","name":"A","detail":"D","tint":"red","url":"u"}]})", false},
        {R"({"schema":1,"apps":[{)" + entry + R"(,"bundleId":7}]})", false},
        {R"({"schema":1,"apps":[{)" + entry + R"(,"localized":{"es":null}}]})", false},
        {R"({"schema":1,"apps":[{)" + entry + R"(,"localized":{"es":{"name":1}}}]})", false},
        {R"({"schema":1,"apps":[{)" + entry + R"(,"localized":{"es":{"name":null}}}]})", true},
        {"{\"schema\":1,\"apps\":[{\"id\":\"\xFF\"}]}", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeFeed(c.json).has_value(), c.decodes) << c.json;

    // Decoding alone does not show what a null became, so this checks that it reads as absent.
    auto decoded = decodeFeed(R"({"schema":1,"apps":[{)" + entry + R"(,"bundleId":null,"extra":1}]})");
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->apps[0].bundleId);
    EXPECT_FALSE(decoded->apps[0].localized);
}

TEST(KindredFeedCoding, EncodingRoundTripsAndLeavesOutAbsentFields) {
    auto full = KindredTests::entry("b");
    full.bundleId = "com.maker.b";
    full.localized = std::map<std::string, KindredEntry::Localized>{{"es", {"B", std::nullopt}}};
    KindredFeed feed = KindredTests::feed({KindredTests::entry("a"), full});
    const std::string json = encodeFeed(feed);
    EXPECT_EQ(decodeFeed(json), feed);
    // Equal first and last positions mean that the key is not there twice. They would also be
    // equal if it were missing, but the round trip above rules that out.
    EXPECT_EQ(json.find("bundleId"), json.rfind("bundleId"));  // only the entry that has one
    // The "es" override has no detail, so a coder that wrote absent fields as null would be caught
    // here.
    EXPECT_EQ(json.find("\"detail\":null"), std::string::npos);
}

// The first address has every part at once, with mixed case, an escape and a second "?", so any
// normalizing on the way in or out would show.
TEST(KindredURL, SplitsStrictlyAndKeepsEveryPartAsWritten) {
    auto parts = splitURL("HTTPS://User:Pw@Host.Example:8443/A/%7Eb?q=1?x#f/g");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->scheme, "HTTPS");
    EXPECT_EQ(parts->user, "User");
    EXPECT_EQ(parts->password, "Pw");
    EXPECT_EQ(parts->host, "Host.Example");
    EXPECT_EQ(parts->port, "8443");
    EXPECT_EQ(parts->path, "/A/%7Eb");
    EXPECT_EQ(parts->query, "q=1?x");
    EXPECT_EQ(parts->fragment, "f/g");
    EXPECT_EQ(parts->string(), "HTTPS://User:Pw@Host.Example:8443/A/%7Eb?q=1?x#f/g");

    auto bare = splitURL("https://host.example");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->path, "");  // no "/" added
    EXPECT_EQ(bare->string(), "https://host.example");

    // The colons inside the brackets are part of the host; only the one after "]" starts the port.
    auto literal = splitURL("https://[::1]:443/x");
    ASSERT_TRUE(literal);
    EXPECT_EQ(literal->host, "[::1]");
    EXPECT_EQ(literal->port, "443");

    auto emptyPort = splitURL("https://host.example:/x");
    ASSERT_TRUE(emptyPort);
    // Present but empty, which differs from the absent port of an address without the colon.
    EXPECT_EQ(emptyPort->port, "");

    // One fault per address: a space, a non-hexadecimal escape, an escape cut short, a letter in
    // the port, a space in the host, angle brackets, a scheme that starts with a digit, raw
    // non-ASCII bytes and an unclosed literal.
    for (const char* bad : {"https://host.example/a b", "https://host.example/%zz", "https://host.example/%4",
                            "https://host.example:8x/", "https://ho st/", "https://host.example/<x>",
                            "1https://host.example/", "https://host.example/\xC3\xA9", "https://[::1/"}) {
        EXPECT_FALSE(splitURL(bad)) << bad;
    }
}

TEST(KindredSettings, SeeAllLinkFallsBackToTheDefaultSource) {
    const std::string tail = "&utm_medium=mac-app&utm_campaign=kindred&utm_content=all";
    EXPECT_EQ(KindredSettings::seeAllLink("halvane", hosts()), "https://maker.example/mac?utm_source=halvane" + tail);
    // Each of these breaks the slug rule in another way: a capital letter, a leading hyphen, no
    // text, and one character more than the 60 allowed.
    for (const std::string& bad : std::vector<std::string>{"Halvane", "-halvane", "", std::string(61, 'a')}) {
        EXPECT_EQ(KindredSettings::seeAllLink(bad, hosts()), "https://maker.example/mac?utm_source=mac-app" + tail)
            << bad;
    }
    EXPECT_EQ(KindredSettings::feedURL(hosts()), "https://maker.example/mac/kindred.json");
}

// A feed on a reserved name can exist nowhere: this build reads none.
TEST(KindredSettings, OnlyARealSiteHasAPublicFeed) {
    // Only the maker's site varies, since it is the one host that hasPublicFeed reads.
    auto on = [](std::string site) { return KindredHosts{std::move(site), "store.example", "sales.example"}; };
    for (const char* reserved :
         {"maker.example", "maker.EXAMPLE.", "shop.invalid", "maker.test", "localhost", "maker.localhost", ""}) {
        EXPECT_FALSE(KindredSettings::hasPublicFeed(on(reserved))) << reserved;
    }
    // The reserved word must be the whole last label: "example.com" has it in another place, and
    // "testing.net" merely begins with one.
    for (const char* real : {"maker.org", "www.maker.co.uk", "example.com", "testing.net"}) {
        EXPECT_TRUE(KindredSettings::hasPublicFeed(on(real))) << real;
    }
    EXPECT_FALSE(KindredSettings::hasPublicFeed());
}

}  // namespace
