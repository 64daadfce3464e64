/*
 * Checks two ways of reading JSON text: the strict parser with its nesting limit, and the salvage
 * of flat objects from text the parser would refuse. Both depend on telling brackets in strings
 * from brackets that give structure, so each table has cases with brackets inside strings.
 */
#include "Platform/Json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Json = Platform::Json;

TEST(Json, NestingDeeperThanTheLimitIsRefused) {
    // Two levels give [[]], so the number passed is exactly the nesting depth.
    auto arrays = [](int levels) {
        return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
    };
    // Two levels give {"a":{"a":1}}; the innermost value is a number and adds no depth of its own.
    auto objects = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += R"({"a":)";
        text += "1";
        for (int i = 0; i < levels; ++i) text += "}";
        return text;
    };
    struct Case {
        std::string name;
        std::string text;
        bool parses;
    } cases[] = {
        {"arrays at the limit", arrays(Json::maxDepth), true},
        {"arrays one deeper", arrays(Json::maxDepth + 1), false},
        {"objects at the limit", objects(Json::maxDepth), true},
        {"objects one deeper", objects(Json::maxDepth + 1), false},
        {"a million levels", arrays(1000000), false},
        {"brackets inside strings do not count", R"(["[[[[", "{{{{\"[[[["])" + std::string(200, ' '), true},
        {"an escaped quote does not end a string", "[\"\\\"" + std::string(100, '[') + "\"]", true},
        {"unbalanced but shallow text is still refused by the parser", "[[1]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refusal shows as an empty result. The million levels also guard against recursion that
        // would exhaust the stack before the limit is noticed.
        EXPECT_EQ(Json::parse(c.text).has_value(), c.parses);
    }
}

// What is left of a damaged text: every whole object without an object or
// array inside, wherever it stands.
TEST(Json, FlatObjectsAreFoundInDamagedText) {
    struct Case {
        std::string name;
        std::string text;
        std::vector<std::string> found;  // each as dumped
    } cases[] = {
        {"objects among garbage", R"(xx{"a":1}\0\0{"b":"}"} {"c)", {R"({"a":1})", R"({"b":"}"})"}},
        {"an object around an array or object is not flat", R"({"a":[1],"b":{"c":2}})", {R"({"c":2})"}},
        {"a brace in a string opens nothing", R"("{" {"d":"{"})", {R"({"d":"{"})"}},
        {"cut short", R"({"e":1,"f")", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> found;
        // Values are compared as dumped text, which also fixes their order: the order in which
        // they stand in the input.
        for (const auto& value : Json::flatObjects(c.text)) found.push_back(value.dump());
        // In the nested case the outer object is passed over but the search goes on inside it, so
        // {"c":2} is still found. The cut-off object never closes and yields nothing.
        EXPECT_EQ(found, c.found);
    }
}
