/*
 * Checks percent-encoding under three escape sets, and decoding under two ways of treating a "%"
 * that two hex digits don't follow. One sample of ASCII and UTF-8 bytes goes through each set and
 * back through the decoder, which isn't told which set was used.
 */
#include "Platform/PercentCoding.h"

#include <gtest/gtest.h>

namespace pc = Platform::PercentCoding;

TEST(PercentCoding, EachEscapeSetKeepsOnlyItsBytes) {
    const std::string bytes = "a-Z.9_~/!$'()*+,;:@?&=#% \xC3\xA9";
    EXPECT_EQ(pc::encoded(bytes, pc::EscapeSet::path),
              "a-Z.9_~/%21%24%27%28%29%2A%2B%2C%3B%3A%40%3F%26%3D%23%25%20%C3%A9");
    // This set and the next mirror each other: a query item keeps "?" and escapes "&" and "=", a
    // path with delimiters does the reverse.
    EXPECT_EQ(pc::encoded(bytes, pc::EscapeSet::queryItem), "a-Z.9_~/!$'()*+,;:@?%26%3D%23%25%20%C3%A9");
    EXPECT_EQ(pc::encoded(bytes + "[]", pc::EscapeSet::pathWithDelimiters),
              "a-Z.9_~/!$'()*+,;:@%3F&=%23%25%20%C3%A9[]");
    for (auto set : {pc::EscapeSet::path, pc::EscapeSet::queryItem, pc::EscapeSet::pathWithDelimiters}) {
        EXPECT_EQ(pc::decoded(pc::encoded(bytes, set), pc::LoneEscape::reject), bytes);
    }
}

TEST(PercentCoding, DecodesAnyByteAndTreatsALoneEscapeAsAsked) {
    // A kept lone escape doesn't end the decoding: "%zz%41" gives "%zzA".
    struct Case {
        std::string_view text;
        std::optional<std::string> rejecting;
        std::optional<std::string> keeping;
    } cases[] = {
        {"a%2fb%2Fc+d", "a/b/c+d", "a/b/c+d"},
        {std::string_view("%00x", 4), std::string("\0x", 2), std::string("\0x", 2)},
        {"100%", std::nullopt, "100%"},
        {"%4", std::nullopt, "%4"},
        {"%zz%41", std::nullopt, "%zzA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc::decoded(c.text, pc::LoneEscape::reject), c.rejecting) << c.text;
        EXPECT_EQ(pc::decoded(c.text, pc::LoneEscape::keep), c.keeping) << c.text;
    }
}
