#pragma once
// Unicode text helpers over ICU, on UTF-8 strings.
//
// Text is compared under canonical equivalence (precomposed and decomposed
// forms are equal), characters are user-perceived characters (grapheme
// clusters), and case mapping is the full Unicode mapping of the root
// locale ("straße" upper-cases to "STRASSE" whatever the user's language).
//
// Errors: none reach the caller; where ICU fails on a text, a function that
// transforms it returns it unchanged.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Unicode {

// Normalization forms C (composed) and D (decomposed).
std::string nfc(std::string_view text);
std::string nfd(std::string_view text);
// Whether `text` is already in form C (a quick test, no copy).
bool isNFC(std::string_view text);

// Equality under canonical equivalence.
bool canonicallyEqual(std::string_view a, std::string_view b);

// Full case mappings in the root locale. Upper and lower case work on the
// UTF-8 text directly: bytes that are not UTF-8 are copied unchanged, so a
// name's stray bytes survive a change of letter case.
std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);
std::string caseFolded(std::string_view text);

// The text decomposed, with combining marks removed and case folded: two
// texts that differ only in case and diacritics give the same key.
std::string matchKey(std::string_view text);

// Whether matchKey(text) begins with `keyPrefix` (itself a match key).
// Pure-ASCII stretches are compared without ICU, so testing many names
// against one key is cheap.
bool matchKeyHasPrefix(std::string_view text, std::string_view keyPrefix);

// User-perceived characters, in order.
std::vector<std::string> graphemes(std::string_view text);
// The byte offsets where the first `limit` user-perceived characters of
// `text` end, in order (the last one is text.size() when all are taken).
// ASCII text needs no ICU; other text reuses one break iterator per thread.
std::vector<std::size_t> graphemeEnds(std::string_view text, std::size_t limit = SIZE_MAX);
std::size_t graphemeCount(std::string_view text);
// The first `count` user-perceived characters of `text`.
std::string graphemePrefix(std::string_view text, std::size_t count);

// The platform's file-name ordering, as a file manager sorts: digits compare
// by numeric value ("file2" < "file10"), case and width are ignored,
// diacritics are not. "file02" and "file2" compare equal.
std::weak_ordering standardCompare(std::string_view a, std::string_view b);
// standardCompare's result, found without the collator when both texts are
// printable ASCII (most names in a large folder): such pairs are compared
// with a character table built from the collator, digit runs by value.
// Other pairs, and pairs that differ only in leading zeros, go to
// standardCompare.
std::weak_ordering quickStandardCompare(std::string_view a, std::string_view b);
// A byte string whose byte order is standardCompare's order; comparing keys
// is much cheaper than comparing names when one list is sorted.
std::string standardSortKey(std::string_view text);

// `text` without the white space (Unicode's White_Space) at either end.
std::string_view trimmedWhitespace(std::string_view text);

// Whether `text` holds nothing but tabs and Unicode space separators (an
// empty text does).
bool isBlank(std::string_view text);

// Whether `text` is well-formed UTF-8 free of what a shown text must not
// hold: line and paragraph separators, control and format characters,
// surrogates, private-use and unassigned code points.
bool isDisplayable(std::string_view text);
// Whether `text` is well-formed UTF-8 free of white space and of the
// control characters below U+0020.
bool isFreeOfSpaceAndControls(std::string_view text);

// The language part of a locale identifier ("pt_BR" → "pt", "de-AT" → "de");
// the identifier itself when it names no language.
std::string languageCode(std::string_view identifier);

// Whether `text` is well-formed UTF-8.
bool isValidUTF8(std::string_view text);

// `bytes` decoded as UTF-8 and written back as well-formed UTF-8: each
// maximal ill-formed subsequence (a stray or truncated byte sequence, an
// overlong form, a surrogate, a value above U+10FFFF) becomes one U+FFFD.
// Well-formed input comes back unchanged.
std::string decodeUTF8Replacing(std::string_view bytes);

}  // namespace Platform::Unicode
