#include "Platform/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace Json = Platform::Json;

TEST(Json, NestingDeeperThanTheLimitIsRefused) {
    auto arrays = [](int levels) {
        return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
    };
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
        EXPECT_EQ(Json::parse(c.text).has_value(), c.parses);
    }
}
