#include "Platform/Unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace U = Platform::Unicode;

namespace {
const std::string fffd = "\xEF\xBF\xBD";
}

TEST(UTF8Decoding, WellFormedTextComesBackUnchanged) {
    for (const std::string& text :
         {std::string(), std::string("plain"), std::string("caf\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x91\x8D"),
          std::string("nul\0inside", 10), std::string("\xF4\x8F\xBF\xBF")}) {
        EXPECT_EQ(U::decodeUTF8Replacing(text), text);
        EXPECT_TRUE(U::isValidUTF8(text));
    }
}

// One U+FFFD per maximal ill-formed subsequence.
TEST(UTF8Decoding, IllFormedBytesBecomeOneReplacementEach) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"\xFF", fffd},                // never a lead byte
        {"a\x80z", "a" + fffd + "z"},  // stray continuation
        {"\xC3", fffd},                // cut short at the end
        {"\xE2\x80", fffd},            // a truncated three-byte form is one subpart
        {"\xE2\x80"
         "A",
         fffd + "A"},                                                    // the offending byte is kept
        {"\xC0\xAF", fffd + fffd},                                       // overlong: C0 is never valid
        {"\xE0\x80\xAF", fffd + fffd + fffd},                            // overlong three-byte form
        {"\xED\xA0\x80", fffd + fffd + fffd},                            // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},                 // above U+10FFFF
        {"\xF0\x9F\x91", fffd},                                          // a truncated four-byte form
        {"/Users/x/\xE9t\xE9/", "/Users/x/" + fffd + "t" + fffd + "/"},  // Latin-1 in a path
    };
    for (const auto& c : cases) {
        EXPECT_EQ(U::decodeUTF8Replacing(c.bytes), c.text) << c.bytes;
        EXPECT_FALSE(U::isValidUTF8(c.bytes)) << c.bytes;
        EXPECT_TRUE(U::isValidUTF8(U::decodeUTF8Replacing(c.bytes)));
    }
}
