#include "MarrowfenKit/RenameRule.h"

#include <gtest/gtest.h>

using MarrowfenKit::RenameRule;
using Platform::Json::Value;
namespace Kit = MarrowfenKit;

TEST(RenameRule, DefaultRuleEncodesAllTwelveKeysSorted) {
    Value json = Kit::toJson(RenameRule());
    EXPECT_EQ(json.dump(),
              R"({"caseChange":"keep","digits":2,"find":"","matchCase":false,"numbering":"off","replace":"",)"
              R"("replaceAll":true,"scope":"name","separator":" ","start":1,"step":1,"useRegex":false})");
}

TEST(RenameRule, EncodeDecodeRoundTrip) {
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
    composed.find = "caf\xC3\xA9";
    decomposed.find = "cafe\xCC\x81";
    EXPECT_EQ(composed, decomposed);
    decomposed.step = 2;
    EXPECT_NE(composed, decomposed);
}

TEST(RenameRule, OptionsRawValuesTitlesAndOrder) {
    using CC = RenameRule::CaseChange;
    EXPECT_EQ(Kit::allCases<CC>(), (std::array{CC::keep, CC::lower, CC::upper, CC::title, CC::sentence}));
    EXPECT_EQ(Kit::title(RenameRule::Scope::whole), "Name and extension");
    EXPECT_EQ(Kit::id(RenameRule::Numbering::off), "off");
    for (auto c : Kit::allCases<CC>()) EXPECT_EQ(Kit::fromRawValue<CC>(Kit::rawValue(c)), c);
    for (auto s : Kit::allCases<RenameRule::Scope>())
        EXPECT_EQ(Kit::fromRawValue<RenameRule::Scope>(Kit::rawValue(s)), s);
    for (auto n : Kit::allCases<RenameRule::Numbering>())
        EXPECT_EQ(Kit::fromRawValue<RenameRule::Numbering>(Kit::rawValue(n)), n);
    EXPECT_EQ(Kit::fromRawValue<RenameRule::Scope>("Ext"), std::nullopt);
    EXPECT_EQ(Kit::fromRawValue<RenameRule::Numbering>(""), std::nullopt);
    EXPECT_EQ(Kit::title(CC::upper), "UPPERCASE");
    EXPECT_EQ(Kit::title(RenameRule::Numbering::prefix), "Before the name");
}
