/*
 * Holds two shortcuts to the fuller functions they stand in for: the prefix test to building the
 * whole match key, and the quick comparison to the collator. Both pairs must give the same answer
 * for the inputs tried, fixed and random. The grapheme test between them pins down where each
 * user-visible character ends, counted in bytes.
 */
#include "Platform/Unicode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace U = Platform::Unicode;

TEST(UnicodeMatching, PrefixTestAgreesWithTheFullMatchKey) {
    const std::string nfdResume = U::nfd("Résumé");
    const char* texts[] = {"Resume", "résumé", "RÉSUMÉ", "res", "Straße", "STRASSE", "Ａbc", "K-ring", "x\xff\xfe", ""};
    const char* prefixes[] = {"", "r", "resu", "RÉS", "stras", "strass", "ａ", "\u212A", "x"};
    std::vector<std::string> allTexts(std::begin(texts), std::end(texts));
    allTexts.push_back(nfdResume);
    for (const auto& text : allTexts)
        for (const char* prefix : prefixes) {
            // The prefix goes in as a finished match key, while the text goes in raw.
            const std::string key = U::matchKey(prefix);
            EXPECT_EQ(U::matchKeyHasPrefix(text, key), U::matchKey(text).starts_with(key)) << text << " / " << prefix;
        }
    // The decomposed text has a combining mark after each "e", and the plain prefix must still
    // match past the first one.
    EXPECT_TRUE(U::matchKeyHasPrefix(nfdResume, U::matchKey("RESU")));
    EXPECT_FALSE(U::matchKeyHasPrefix("Res", U::matchKey("resu")));
}

TEST(UnicodeMatching, GraphemeEnds) {
    using Ends = std::vector<std::size_t>;
    EXPECT_EQ(U::graphemeEnds("abc"), (Ends{1, 2, 3}));
    // The second argument limits how many characters are taken, not how many bytes.
    EXPECT_EQ(U::graphemeEnds("abc", 2), (Ends{1, 2}));
    EXPECT_EQ(U::graphemeEnds("a\r\nb"), (Ends{1, 3, 4}));
    EXPECT_EQ(U::graphemeEnds("e\u0301x"), (Ends{3, 4}));  // e + combining acute is one character
    EXPECT_EQ(U::graphemeEnds("ae\u0301", 1), (Ends{1}));  // the ASCII head is enough
    // "a" ends at byte 1; "e" and its two-byte mark take three more, so the second end is 4.
    EXPECT_EQ(U::graphemeEnds("ae\u0301", 2), (Ends{1, 4}));
    EXPECT_EQ(U::graphemeEnds("R\u00e9s\u65e5"), (Ends{1, 3, 4, 7}));   // composed and CJK: one code point each
    EXPECT_EQ(U::graphemeEnds("x\u00e9\u0301y", 2), (Ends{1, 5}));      // a mark after the last one taken
    EXPECT_EQ(U::graphemeEnds("\U0001F1E9\U0001F1EA!"), (Ends{8, 9}));  // a flag is one character
    EXPECT_EQ(U::graphemeEnds(""), Ends{});
}

TEST(UnicodeMatching, QuickCompareAgreesWithTheCollator) {
    // Random names over letters of both cases, digits (with leading zeros),
    // punctuation, space, and a few characters beyond ASCII.
    const std::vector<std::string> pieces = {"a", "A", "b", "B", "z", "0", "1",  "2",  "9",    "00",  " ",
                                             "_", "-", ".", "(", "~", "é", "\t", "10", "IMG_", "file"};
    // The fixed seed repeats the same names on each run, so a failure can be reproduced.
    std::mt19937 random(42);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1), length(0, 6);
    auto name = [&] {
        std::string out;
        for (std::size_t i = length(random); i > 0; --i) out += pieces[piece(random)];
        return out;
    };
    for (int i = 0; i < 20000; ++i) {
        // Each third pair shares the first half of `a`, so that the comparison has to look past
        // the opening characters. The cut is made by bytes and can split the two-byte "é", which
        // puts ill-formed text into the trial too.
        const std::string a = name(), b = i % 3 == 0 ? a.substr(0, a.size() / 2) + name() : name();
        ASSERT_EQ(U::quickStandardCompare(a, b), U::standardCompare(a, b)) << "[" << a << "] [" << b << "]";
    }
    for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
             {"file2", "file10"}, {"File1", "file1"}, {"file02", "file2"}, {"a", "a1"}, {"ab", "a1"}, {"x 9", "x 10"}})
        EXPECT_EQ(U::quickStandardCompare(a, b), U::standardCompare(a, b)) << a << " " << b;
}
