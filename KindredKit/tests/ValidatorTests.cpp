/*
 * Checks which feeds and links the validator accepts and which error comes first when several
 * rules are broken. Two helpers run decode or validate and turn a thrown KindredError into an
 * optional, so that a test can compare the exact error, or nullopt for a feed that passes. Errors
 * come in a fixed order: size before parsing, schema and count before the entries, then the rules
 * of an entry one after another. Link rules are tested directly on isAllowedLink, with the test
 * hosts and then with the default ones.
 */
#include "KindredKit/KindredValidator.h"
#include "TestFeeds.h"
#include "Thrown.h"

#include <gtest/gtest.h>

#include <functional>

using namespace KindredKit;
using KindredTests::entry;
using KindredTests::hosts;

namespace {

std::optional<KindredError> decodeError(const std::string& bytes) {
    return TestSupport::thrownBy<KindredError>([&] { KindredValidator::decode(bytes, hosts()); });
}

// Starts from a feed already built, so the size and JSON checks of decode play no part and a test
// can set a schema or count freely.
std::optional<KindredError> validateError(const KindredFeed& feed) {
    return TestSupport::thrownBy<KindredError>([&] { KindredValidator::validate(feed, hosts()); });
}

TEST(KindredValidator, SizeLimitComesBeforeParsing) {
    const std::string document = encodeFeed(KindredTests::feed({entry("a")}));
    // Trailing spaces are valid JSON whitespace, so the padded document still parses at exactly
    // maxBytes, and one more space breaks nothing but the size limit. The document must be shorter
    // than maxBytes, or the unsigned subtraction wraps around.
    std::string padded = document + std::string(KindredValidator::maxBytes - document.size(), ' ');
    EXPECT_EQ(KindredValidator::decode(padded, hosts()).apps.size(), 1u);
    padded += ' ';
    EXPECT_EQ(decodeError(padded), KindredError::tooLarge());
    // These bytes are no JSON either; getting tooLarge shows that the size is checked first.
    EXPECT_EQ(decodeError(std::string(KindredValidator::maxBytes + 1, '{')), KindredError::tooLarge());
    EXPECT_EQ(decodeError(""), KindredError::notJSON());
    // Well-formed JSON whose entry lacks required fields is reported as notJSON too.
    EXPECT_EQ(decodeError("{\"schema\":1,\"apps\":[{\"id\":\"a\"}]}"), KindredError::notJSON());
}

TEST(KindredValidator, DocumentRulesComeInOrder) {
    // The id and the tint both break entry rules, yet the schema error must win.
    auto broken = entry("A B");
    broken.tint = "Gray";
    EXPECT_EQ(validateError({2, {broken}}), KindredError::schema(2));
    EXPECT_EQ(validateError({0, {}}), KindredError::schema(0));
    EXPECT_EQ(validateError({1, {}}), KindredError::count(0));
    std::vector<KindredEntry> many;
    // The ids differ, so the duplicate rule cannot step in before the count is judged: 61 entries
    // fail, and the 60 left after pop_back pass.
    for (int i = 0; i < 61; ++i) many.push_back(entry("app-" + std::to_string(i)));
    EXPECT_EQ(validateError({1, many}), KindredError::count(61));
    many.pop_back();
    EXPECT_EQ(validateError({1, many}), std::nullopt);
}

TEST(KindredValidator, EntryRulesNameTheRuleAndTheEntry) {
    using Change = std::function<void(KindredEntry&)>;
    const std::string seventy(70, 'x');
    // Builds a change that gives the entry a single translation. The inner lambda copies code and
    // value because it outlives this call.
    auto localized = [](std::string code, KindredEntry::Localized value) {
        return [code, value](KindredEntry& e) {
            e.localized = std::map<std::string, KindredEntry::Localized>{{code, value}};
        };
    };
    struct Case {
        const char* what;
        Change change;
        // The text names the rule and the entry's id. A bad id is quoted up to 60 characters: 70
        // x's become 60, and 59 x's plus an e with a combining accent count as 60, so the accent
        // stays and zz goes.
        std::optional<std::string> message;  // nullopt: the entry passes
    } cases[] = {
        {"plain", [](KindredEntry&) {}, std::nullopt},
        {"id with letters, hyphen, digit", [](KindredEntry& e) { e.id = "my-app2"; }, std::nullopt},
        {"upper-case id", [](KindredEntry& e) { e.id = "MyApp"; }, "id MyApp"},
        {"long id is cut", [&](KindredEntry& e) { e.id = seventy; }, "id " + std::string(60, 'x')},
        {"id cut at a whole character", [](KindredEntry& e) { e.id = std::string(59, 'x') + "e\xCC\x81zz"; },
         "id " + std::string(59, 'x') + "e\xCC\x81"},
        {"leading hyphen", [](KindredEntry& e) { e.id = "-app"; }, "id -app"},
        {"empty id", [](KindredEntry& e) { e.id = ""; }, "id "},
        {"empty bundleId", [](KindredEntry& e) { e.bundleId = ""; }, "bundleId of a"},
        {"bundleId with underscore", [](KindredEntry& e) { e.bundleId = "com.maker.my_app"; }, "bundleId of a"},
        {"bundleId of 101", [](KindredEntry& e) { e.bundleId = std::string(101, 'b'); }, "bundleId of a"},
        {"good bundleId", [](KindredEntry& e) { e.bundleId = "com.Maker.app-2"; }, std::nullopt},
        {"name of 40", [](KindredEntry& e) { e.name = std::string(40, 'n'); }, std::nullopt},
        {"name of 40 characters, more bytes",
         [](KindredEntry& e) {
             // entry() has already filled in a name, which would push the count past 40.
             e.name.clear();
             // Each flag is two code points in 8 bytes, so the name has 320 bytes but 40
             // characters, and the limit counts characters.
             for (int i = 0; i < 40; ++i) e.name += "\xF0\x9F\x87\xAA\xF0\x9F\x87\xB8";  // flag: one character
         },
         std::nullopt},
        {"name of 41", [](KindredEntry& e) { e.name = std::string(41, 'n'); }, "name of a"},
        {"blank name", [](KindredEntry& e) { e.name = "   "; }, "name of a"},
        {"name with zero-width joiner",
         [](KindredEntry& e) {
             // The literal is split because B is a hex digit and would otherwise be read as part
             // of the \x8D escape.
             e.name =
                 "A\xE2\x80\x8D"
                 "B";
         },
         "name of a"},
        {"name with line break", [](KindredEntry& e) { e.name = "A\nB"; }, "name of a"},
        {"name with private use", [](KindredEntry& e) { e.name = "A\xEE\x80\x80"; }, "name of a"},
        {"name with unassigned", [](KindredEntry& e) { e.name = "A\xF3\xA0\x80\x80"; }, "name of a"},
        {"detail of 121", [](KindredEntry& e) { e.detail = std::string(121, 'd'); }, "detail of a"},
        {"detail of tab", [](KindredEntry& e) { e.detail = "\t"; }, "detail of a"},
        {"symbol with capital", [](KindredEntry& e) { e.symbol = "Star"; }, "symbol of a"},
        {"symbol empty", [](KindredEntry& e) { e.symbol = ""; }, "symbol of a"},
        {"tint gray", [](KindredEntry& e) { e.tint = "gray"; }, std::nullopt},
        {"tint GRAY", [](KindredEntry& e) { e.tint = "GRAY"; }, "tint of a"},
        {"tint grey", [](KindredEntry& e) { e.tint = "grey"; }, "tint of a"},
        {"http url", [](KindredEntry& e) { e.url = "http://maker.example/a"; }, "url of a"},
        {"language in capitals", localized("ES", {"A", std::nullopt}), "language of a"},
        {"language of three", localized("spa", {"A", std::nullopt}), "language of a"},
        {"override detail of 121", localized("es", {std::nullopt, std::string(121, 'd')}), "es detail of a"},
        {"override blank name", localized("es", {" ", std::nullopt}), "es name of a"},
        {"override name only", localized("es", {"Una", std::nullopt}), std::nullopt},
    };
    for (const auto& c : cases) {
        auto e = entry("a");
        // The url was built from the id "a" and stays as it is, so a row that changes the id
        // breaks the id rule alone.
        c.change(e);
        auto expected = c.message ? std::optional(KindredError::invalid(*c.message)) : std::nullopt;
        // A valid entry goes first, so the error has to name the entry that is broken and not
        // simply the first one.
        EXPECT_EQ(validateError(KindredTests::feed({entry("first"), e})), expected) << c.what;
    }
}

TEST(KindredValidator, RulesOfOneEntryRunInOrder) {
    auto second = entry("a");
    second.name = "";  // breaks a later rule too
    EXPECT_EQ(validateError(KindredTests::feed({entry("a"), second})), KindredError::invalid("duplicate id a"));
    auto both = entry("b");
    both.bundleId = "x_y";
    both.tint = "grey";
    // The underscore in bundleId is reported, not the tint, which is checked later.
    EXPECT_EQ(validateError(KindredTests::feed({both})), KindredError::invalid("bundleId of b"));
}

TEST(KindredValidator, LinkAllowList) {
    struct Case {
        std::string link;
        bool allowed;
    } cases[] = {
        {"https://maker.example/mac/a", true},
        {"https://www.maker.example/a", true},
        {"https://store.example/app/id123", true},
        {"https://STORE.example/app", true},  // the host is compared in lower case
        {"https://sales.example/l/a", true},
        {"https://shop.sales.example/l/a", true},
        {"https://maker.example", true},
        {"HTTPS://maker.example/a", false},  // the scheme is not
        {"http://maker.example/a", false},
        {"https://maker.example:443/a", false},
        {"https://maker.example:/a", false},
        {"https://user@maker.example/a", false},
        {"https://user:pw@maker.example/a", false},
        {"https://@maker.example/a", false},
        {"https://maker.example/a?x=1", false},
        {"https://maker.example/a#top", false},
        {"https://maker.example/a?", false},
        {"https://www.store.example/app", false},
        {"https://shop.maker.example/a", false},
        {"https://.sales.example/a", false},
        {"https://evilsales.example/a", false},
        {"https://maker.example.evil.example/a", false},
        {"https://evil.example/maker.example", false},
        {"https://maker.example./a", false},
        {"https://maker.example/a b", false},
        {"https://maker.example/a\xC2\xA0", false},  // no-break space
        {"https://maker.example/a\t", false},
        {"https:///a", false},
        {"https:maker.example/a", false},
        {"//maker.example/a", false},
        {"https://maker.example/" + std::string(200 - 22, 'a'), true},
        {"https://maker.example/" + std::string(201 - 22, 'a'), false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(KindredValidator::isAllowedLink(c.link, hosts()), c.allowed) << c.link;
}

// Leaving out the hosts argument selects the built-in ones, so maker.example, known only to the
// test hosts, is refused. Changing the built-in hosts means changing these links.
TEST(KindredValidator, StandardHostsAreTheShippedSettings) {
    EXPECT_TRUE(KindredValidator::isAllowedLink("https://apps.apple.com/app/id1"));
    EXPECT_TRUE(KindredValidator::isAllowedLink("https://www.brindlemoor.example/mac"));
    EXPECT_FALSE(KindredValidator::isAllowedLink("https://maker.example/mac"));
}

}  // namespace
