/*
 * Checks the text functions on small fixed samples: canonical equality, case mapping, match keys,
 * graphemes, natural ordering and UTF-8 validity. Non-ASCII text is mostly spelled as bytes, so
 * that composed and decomposed forms stay distinct.
 */
#include "Platform/Unicode.h"

#include <gtest/gtest.h>

namespace U = Platform::Unicode;

TEST(Unicode, CanonicalEquivalenceAndCase) {
    EXPECT_TRUE(U::canonicallyEqual("caf\xC3\xA9", "cafe\xCC\x81"));
    EXPECT_FALSE(U::canonicallyEqual("cafe", "caf\xC3\xA9"));
    // The literal is split because "e" is a hex digit and would be read as part of the \x9F
    // escape. One "ß" becomes two letters.
    EXPECT_EQ(U::uppercased("stra\xC3\x9F"
                            "e"),
              "STRASSE");
    EXPECT_EQ(U::lowercased("\xC4\xB0"), "i\xCC\x87");  // root locale, not Turkish
    EXPECT_EQ(U::matchKey("Cafe\xCC\x81"), U::matchKey("CAF\xC3\x89"));
}

TEST(Unicode, Graphemes) {
    EXPECT_EQ(U::graphemeCount("e\xCC\x81"
                               "a"),
              2u);
    // A thumbs-up and its skin tone modifier are two code points but one grapheme.
    EXPECT_EQ(U::graphemes("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
                           "x")
                  .size(),
              2u);
    EXPECT_EQ(U::graphemePrefix("e\xCC\x81"
                                "ab",
                                1),
              "e\xCC\x81");
    EXPECT_EQ(U::graphemePrefix("ab", 5), "ab");
}

TEST(Unicode, StandardOrdering) {
    EXPECT_TRUE(U::standardCompare("file2", "file10") < 0);
    EXPECT_TRUE(U::standardCompare("File2", "file2") == 0);
    // Zero doesn't mean identical text: case and leading zeros don't count.
    EXPECT_TRUE(U::standardCompare("file02", "file2") == 0);
    EXPECT_LT(U::standardSortKey("file2"), U::standardSortKey("file10"));
    EXPECT_FALSE(U::isValidUTF8("\xC3"));
    EXPECT_TRUE(U::isValidUTF8("ok \xC3\xA9"));
}
