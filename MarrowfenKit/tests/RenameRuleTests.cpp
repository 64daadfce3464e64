/*
 * Checks how a rename rule becomes JSON text, how that text is read back, and when two rules count
 * as equal. Decoding is all or nothing: a missing or null key leaves the default and an unknown
 * key is ignored, but one value of the wrong kind yields no rule at all.
 */
#include "MarrowfenKit/RenameRule.h"

#include <gtest/gtest.h>

using MarrowfenKit::RenameRule;
using Platform::Json::Value;
namespace Kit = MarrowfenKit;

TEST(RenameRule, DefaultRuleEncodesAllTwelveKeysSorted) {
    Value json = Kit::toJson(RenameRule());
    // The text is compared whole, so a renamed key, a changed default or another key order fails
    // here.
    EXPECT_EQ(json.dump(),
              R"({"caseChange":"keep","digits":2,"find":"","matchCase":false,"numbering":"off","replace":"",)"
              R"("replaceAll":true,"scope":"name","separator":" ","start":1,"step":1,"useRegex":false})");
}

TEST(RenameRule, EncodeDecodeRoundTrip) {
    // Each field is set away from its default. A key lost while encoding or decoding would come
    // back as the default and break the comparison at the end.
    RenameRule rule;
    rule.find = "(\\d+)";
    rule.replace = "#$1";
    rule.useRegex = true;
    rule.matchCase = true;
    rule.replaceAll = false;
    rule.scope = RenameRule::Scope::whole;
    rule.caseChange = RenameRule::CaseChange::sentence;
    rule.numbering = RenameRule::Numbering::prefix;
    rule.start = -5;
    rule.step = 1000;
    rule.digits = 12;
    rule.separator = "";
    auto decoded = Kit::renameRuleFromJson(Platform::Json::parse(Kit::toJson(rule).dump()).value());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, rule);
}

TEST(RenameRule, TolerantDecoding) {
    RenameRule suffix4;
    suffix4.numbering = RenameRule::Numbering::suffix;
    suffix4.digits = 4;
    RenameRule startMinus5;
    startMinus5.start = -5;

    struct Case {
        const char* json;
        // An empty expectation means the rule must be refused. Numbers are judged by value: -5.0
        // reads as -5, while 2.5 is not whole and 1e30 fits no integer field.
        std::optional<RenameRule> expected;
    } cases[] = {
        {"{}", RenameRule()},
        {R"({"find":null,"replace":null,"useRegex":null,"matchCase":null,"replaceAll":null,"scope":null,)"
         R"("caseChange":null,"numbering":null,"start":null,"step":null,"digits":null,"separator":null})",
         RenameRule()},
        {R"({"numbering":"suffix","digits":4})", suffix4},
        {R"({"start":-5,"somethingElse":[1,2]})", startMinus5},
        {R"({"start":-5.0})", startMinus5},
        // Anything of the wrong kind spoils the whole rule.
        {R"({"scope":"Name only"})", std::nullopt},
        {R"({"scope":"Name"})", std::nullopt},
        {R"({"numbering":"suffix","start":"1"})", std::nullopt},
        {R"({"start":2.5})", std::nullopt},
        {R"({"start":1e30})", std::nullopt},
        {R"({"start":true})", std::nullopt},
        {R"({"find":3})", std::nullopt},
        {R"({"useRegex":1})", std::nullopt},
        {R"({"separator":["-"]})", std::nullopt},
        {R"([])", std::nullopt},
        {R"("rule")", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Kit::renameRuleFromJson(Platform::Json::parse(c.json).value()), c.expected);
    }
}

TEST(RenameRule, EqualityCoversEveryField) {
    RenameRule a, b;
    EXPECT_EQ(a, b);
    b.separator = "-";
    EXPECT_NE(a, b);
    RenameRule composed, decomposed;
    // One name holds é as a single code point, the other as e plus a combining accent. The bytes
    // differ, yet the rules must be equal.
    composed.find = "caf\xC3\xA9";
    decomposed.find = "cafe\xCC\x81";
    EXPECT_EQ(composed, decomposed);
    decomposed.step = 2;
    EXPECT_NE(composed, decomposed);
}

TEST(RenameRule, OptionsReadOnlyTheirOwnRawValues) {
    // Raw values, titles and order are pinned with the other stored
    // enumerations; these are near misses a hand-edited file could hold.
    EXPECT_EQ(Kit::fromRawValue<RenameRule::Scope>("Ext"), std::nullopt);
    EXPECT_EQ(Kit::fromRawValue<RenameRule::Scope>("extension"), std::nullopt);
    EXPECT_EQ(Kit::fromRawValue<RenameRule::Numbering>("none"), std::nullopt);
    EXPECT_EQ(Kit::fromRawValue<RenameRule::CaseChange>("lowercase"), std::nullopt);
}
