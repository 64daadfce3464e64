/*
 * Provides Unicode operations on UTF-8 text through ICU: normalization, case, search keys,
 * graphemes, collation and character checks. Text reaches ICU either as UTF-8 or through a UTF-16
 * UnicodeString. Some functions are shortcuts that have to agree with a slower path and fall back
 * to it when they cannot decide: matchKeyHasPrefix on matchKey, quickStandardCompare on
 * standardCompare, and graphemeEnds on a break iterator after two cheaper scans. The collator and
 * the ASCII rank table are built once and shared by all threads, while the iterator in
 * graphemeEnds is kept per thread.
 */
#include "Platform/Unicode.h"

#include <algorithm>
#include <climits>
#include <array>
#include <memory>
#include <mutex>

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unorm2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace Platform::Unicode {

namespace {

// Ill-formed bytes turn into U+FFFD here, so callers that go through UTF-16 get no error for them.
icu::UnicodeString fromUTF8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The instance belongs to ICU and must not be deleted.
const icu::Normalizer2& nfcNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    return *icu::Normalizer2::getNFCInstance(status);
}

const icu::Normalizer2& nfdNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    return *icu::Normalizer2::getNFDInstance(status);
}

std::string normalize(const icu::Normalizer2& normalizer, std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    if (isValidUTF8(text)) {
        // Worked on the UTF-8 text directly: no copy when it is normalized already.
        const icu::StringPiece source(text.data(), static_cast<int32_t>(text.size()));
        if (normalizer.isNormalizedUTF8(source, status) && U_SUCCESS(status)) return std::string(text);
        // ICU functions do nothing when handed a failing status, so it is cleared before each new
        // attempt.
        status = U_ZERO_ERROR;
        std::string out;
        icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
        normalizer.normalizeUTF8(0, source, sink, nullptr, status);
        if (U_SUCCESS(status)) return out;
        status = U_ZERO_ERROR;
    }
    icu::UnicodeString source = fromUTF8(text);
    // The test looks at the converted text, but the original bytes are returned. Ill-formed text
    // that needs no normalizing thus comes back unchanged, while text that does need it comes back
    // with U+FFFD for its bad bytes.
    if (normalizer.isNormalized(source, status) && U_SUCCESS(status)) return std::string(text);
    status = U_ZERO_ERROR;
    icu::UnicodeString result = normalizer.normalize(source, status);
    return U_SUCCESS(status) ? toUTF8(result) : std::string(text);
}

// The collator behind standardCompare: root rules, numeric ordering,
// secondary strength (accents count, case does not). Collation through a
// const collator is thread-safe, so one instance serves every thread.
const icu::Collator& standardCollator() {
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        c->setAttribute(UCOL_STRENGTH, UCOL_SECONDARY, status);
        // Without this, text whose combining marks are not in canonical order could be sorted
        // wrongly.
        c->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
        return c;
    }();
    return *collator;
}

// Calls visit with each grapheme's range until it returns false. The range counts UTF-16 units in
// the converted text, not bytes of `text`. If ICU cannot supply an iterator there are no visits,
// and callers see the text as empty.
template <typename Visit>
void forEachGrapheme(std::string_view text, Visit visit) {
    icu::UnicodeString source = fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return;
    it->setText(source);
    int32_t start = it->first();
    // start trails end by one boundary: "ab" gives (0, 1), then (1, 2).
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        if (!visit(source, start, end)) return;
    }
}

}  // namespace

std::string nfc(std::string_view text) {
    return normalize(nfcNormalizer(), text);
}
std::string nfd(std::string_view text) {
    return normalize(nfdNormalizer(), text);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // U+00E9 and "e" followed by U+0301 both decompose to the latter, so they compare equal.
    return nfd(a) == nfd(b);
}

namespace {

// ICU counts in int32, so a text must be shorter than 2 GiB.
icu::StringPiece piece(std::string_view text) {
    return icu::StringPiece(text.data(), static_cast<int32_t>(text.size()));
}

enum class Case { upper, lower };

// The result can differ in length from the input: the upper case of "ß" is "SS". If ICU fails, the
// text comes back as it was.
std::string mappedCase(std::string_view text, Case target) {
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    if (target == Case::upper) {
        icu::CaseMap::utf8ToUpper("", 0, piece(text), sink, nullptr, status);
    } else {
        icu::CaseMap::utf8ToLower("", 0, piece(text), sink, nullptr, status);
    }
    return U_SUCCESS(status) ? out : std::string(text);
}

}  // namespace

bool isNFC(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    return nfcNormalizer().isNormalizedUTF8(piece(text), status) && U_SUCCESS(status);
}

std::string uppercased(std::string_view text) {
    return mappedCase(text, Case::upper);
}
std::string lowercased(std::string_view text) {
    return mappedCase(text, Case::lower);
}
// Meant for comparing, not for display: "ß" folds to "ss", the same as "SS" does.
std::string caseFolded(std::string_view text) {
    return toUTF8(fromUTF8(text).foldCase(U_FOLD_CASE_DEFAULT));
}

// Makes texts that differ only in case or accents equal: "É" decomposes to "E" and U+0301, loses
// the mark and folds to "e". Decomposing has to come first, because a composed letter has no
// separate mark to remove.
std::string matchKey(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString decomposed = nfdNormalizer().normalize(fromUTF8(text), status);
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) stripped.append(c);
        i += U16_LENGTH(c);
    }
    return toUTF8(stripped.foldCase(U_FOLD_CASE_DEFAULT));
}

// keyPrefix must already be in matchKey's form, as it is compared byte for byte; a capital letter
// in it would never match. An empty prefix matches any text.
bool matchKeyHasPrefix(std::string_view text, std::string_view keyPrefix) {
    // matchKey(text) is built one code point at a time here, and compared as
    // it grows, so a mismatch ends the work early and nothing is allocated:
    // decomposition, mark removal and full case folding all act on single
    // code points. Only canonical reordering does not; a kept character
    // that reorders (a combining class other than 0) hands the text to
    // matchKey itself.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::size_t matched = 0;
    // Compares one code point's UTF-8 bytes with the prefix and stops quietly where the prefix
    // ends. "ß" folds to two code points, so the prefix "s" matches on the first and the second
    // has nothing left to compare.
    auto take = [&](UChar32 c) {
        char encoded[4];
        int32_t size = 0;
        U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(encoded), size, c);
        for (int32_t k = 0; k < size && matched < keyPrefix.size(); ++k)
            if (encoded[k] != keyPrefix[matched++]) return false;
        return true;
    };
    const UNormalizer2* nfdForm = nullptr;
    for (int32_t i = 0; i < length && matched < keyPrefix.size();) {
        const uint8_t byte = bytes[i];
        if (byte < 0x80) {
            // ASCII decomposes to itself and folds to its lower case.
            const char lower = (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte + 32) : static_cast<char>(byte);
            if (lower != keyPrefix[matched++]) return false;
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // matchKey gets the same substitute from its UTF-8 conversion, so both treat ill-formed
        // text alike.
        if (c < 0) c = 0xFFFD;
        UErrorCode status = U_ZERO_ERROR;
        if (!nfdForm) nfdForm = unorm2_getNFDInstance(&status);
        UChar decomposed[32];
        int32_t decomposedLength = unorm2_getDecomposition(nfdForm, c, decomposed, 32, &status);
        // A decomposition too long for the buffer ends up here too, and matchKey has no such
        // bound.
        if (U_FAILURE(status)) return matchKey(text).starts_with(keyPrefix);
        // A negative length means that the character has no decomposition and stands for itself.
        if (decomposedLength < 0) {
            decomposedLength = 0;
            U16_APPEND_UNSAFE(decomposed, decomposedLength, c);
        }
        UChar kept[32];
        int32_t keptLength = 0;
        for (int32_t j = 0; j < decomposedLength;) {
            UChar32 d;
            U16_NEXT(decomposed, j, decomposedLength, d);
            // Comes before the combining-class test: these marks are not part of the key, and most
            // have a class other than 0, which would send accented text down the slow path.
            if (u_charType(d) == U_NON_SPACING_MARK) continue;
            if (u_getCombiningClass(d) != 0) return matchKey(text).starts_with(keyPrefix);
            U16_APPEND_UNSAFE(kept, keptLength, d);
        }
        UChar folded[64];
        const int32_t foldedLength = u_strFoldCase(folded, 64, kept, keptLength, U_FOLD_CASE_DEFAULT, &status);
        if (U_FAILURE(status)) return matchKey(text).starts_with(keyPrefix);
        for (int32_t j = 0; j < foldedLength;) {
            UChar32 f;
            U16_NEXT(folded, j, foldedLength, f);
            if (!take(f)) return false;
        }
    }
    // The loop also ends when the text runs out: "ab" against the prefix "abc" leaves matched at
    // 2, and the answer is false.
    return matched == keyPrefix.size();
}

// Returns the byte offset at which each of the first `limit` graphemes ends. For "e", U+0301 and
// "x" that is 3 and 4, as the mark takes two bytes.
std::vector<std::size_t> graphemeEnds(std::string_view text, std::size_t limit) {
    std::vector<std::size_t> ends;
    if (limit == 0 || text.empty()) return ends;
    // ASCII other than CR is one character per byte (CR LF is one character).
    const std::size_t scan = std::min(text.size(), limit == SIZE_MAX ? text.size() : limit + 1);
    // The scan reaches one byte beyond the limit, since that byte may begin a mark belonging to
    // the last character taken. The SIZE_MAX case keeps limit + 1 from wrapping to 0.
    bool plain = true;
    for (std::size_t i = 0; i < scan && plain; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        plain = c < 0x80 && c != '\r';
    }
    if (plain) {
        const std::size_t count = std::min(text.size(), limit);
        ends.reserve(count);
        for (std::size_t i = 1; i <= count; ++i) ends.push_back(i);
        return ends;
    }
    // Between two code points whose grapheme-break class is Other there is
    // always a boundary, so text made only of such code points (most names,
    // composed accents and CJK included) needs no break iterator.
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        const auto length = static_cast<int32_t>(text.size());
        bool simple = true;
        for (int32_t i = 0; i < length && simple;) {
            UChar32 c;
            U8_NEXT(bytes, i, length, c);
            // Ill-formed bytes and ASCII controls, CR and LF among them, leave this path for the
            // iterator.
            simple = c >= 0 && (c < 0x80 ? c >= 0x20 && c < 0x7F
                                         : u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER);
            if (simple && ends.size() < limit) ends.push_back(static_cast<std::size_t>(i));
            if (ends.size() >= limit && i < length) {
                // The character after the last one taken decides its end too.
                UChar32 next;
                int32_t j = i;
                U8_NEXT(bytes, j, length, next);
                simple = next >= 0 &&
                         (next < 0x80 ? next >= 0x20 && next < 0x7F
                                      : u_getIntPropertyValue(next, UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER);
                break;
            }
        }
        if (simple) return ends;
        // The ends gathered so far may be wrong: for "e" and U+0301, offset 1 was stored before
        // the mark was seen.
        ends.clear();
    }
    // An iterator holds a text and a position, so threads cannot share one. If creating it fails,
    // the pointer stays null and the next call tries again.
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator) {
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            iterator.reset();
            return ends;
        }
    }
    UText utext = UTEXT_INITIALIZER;
    // Over a UTF-8 UText the iterator reports byte offsets, which can be stored without
    // conversion.
    utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
    iterator->setText(&utext, status);
    if (U_SUCCESS(status)) {
        iterator->first();
        for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE && ends.size() < limit;
             end = iterator->next())
            ends.push_back(static_cast<std::size_t>(end));
    }
    // Detach the iterator from the caller's text before it goes away.
    UText empty = UTEXT_INITIALIZER;
    status = U_ZERO_ERROR;
    utext_openUTF8(&empty, "", 0, &status);
    iterator->setText(&empty, status);
    utext_close(&empty);
    utext_close(&utext);
    return ends;
}

// Goes through UTF-16, so ill-formed bytes come back as U+FFFD in the pieces.
std::vector<std::string> graphemes(std::string_view text) {
    std::vector<std::string> out;
    forEachGrapheme(text, [&](const icu::UnicodeString& s, int32_t start, int32_t end) {
        out.push_back(toUTF8(icu::UnicodeString(s, start, end - start)));
        return true;
    });
    return out;
}

std::size_t graphemeCount(std::string_view text) {
    std::size_t count = 0;
    forEachGrapheme(text, [&](const icu::UnicodeString&, int32_t, int32_t) {
        ++count;
        return true;
    });
    return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
    // Needed because the visitor counts only after taking a grapheme; a count of 0 would otherwise
    // return the first one.
    if (count == 0) return {};
    int32_t cut = -1;
    std::size_t seen = 0;
    icu::UnicodeString whole;
    forEachGrapheme(text, [&](const icu::UnicodeString& s, int32_t, int32_t end) {
        // The visited string lives only inside forEachGrapheme, so a copy is kept for the cut
        // below. With count 2 on "abc", cut goes to 1, then 2, and the visits stop, giving "ab". A
        // count beyond the end gives the whole text.
        whole = s;
        cut = end;
        return ++seen < count;
    });
    if (cut < 0) return {};
    return toUTF8(icu::UnicodeString(whole, 0, cut));
}

// Texts that differ only in case are equivalent here without being equal, so a caller that needs a
// fixed order among them needs a tie-breaker.
std::weak_ordering standardCompare(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r =
        standardCollator().compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                       icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (r == UCOL_LESS) return std::weak_ordering::less;
    if (r == UCOL_GREATER) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

namespace {

// Where each printable ASCII character falls in the collator's order, for
// quickStandardCompare: characters equal to the collator share a rank.
// A character the table cannot stand for (one the collator ignores, or one
// that differs from its neighbour only in accents) is marked unusable.
struct AsciiOrder {
    std::array<std::int16_t, 128> rank{};  // -1: not usable
    std::int16_t digitRank = -1;

    // Sorts the printable characters with the collator, then hands out ranks that rise by one
    // wherever two neighbours differ. "a" and "A" are equal to it and share a rank, and "b" gets a
    // higher one.
    AsciiOrder() {
        // Control characters are not ranked below, so they keep -1 and send their text to the
        // collator.
        rank.fill(-1);
        const icu::Collator& collator = standardCollator();
        UErrorCode status = U_ZERO_ERROR;
        // The strength is changed on a clone, because the shared collator is in use by other
        // callers.
        std::unique_ptr<icu::Collator> primary(collator.clone());
        primary->setStrength(icu::Collator::PRIMARY);
        std::vector<char> chars;
        for (char c = 0x20; c < 0x7F; ++c) chars.push_back(c);
        auto compare = [&](const icu::Collator& with, char a, char b) {
            return with.compareUTF8(icu::StringPiece(&a, 1), icu::StringPiece(&b, 1), status);
        };
        std::stable_sort(chars.begin(), chars.end(),
                         [&](char a, char b) { return compare(collator, a, b) == UCOL_LESS; });
        // Kept apart from the ranks until the end, since a comparison can rule out the previous
        // character after its rank was given.
        std::vector<bool> usable(128, true);
        for (char c : chars)
            if (primary->compareUTF8(icu::StringPiece(&c, 1), icu::StringPiece(), status) == UCOL_EQUAL)
                usable[static_cast<unsigned char>(c)] = false;
        std::int16_t next = 0;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            if (i > 0 && compare(collator, chars[i - 1], chars[i]) != UCOL_EQUAL) {
                ++next;
                // A difference that is not a primary one does not decide at
                // its position; leave such pairs to the collator.
                if (compare(*primary, chars[i - 1], chars[i]) == UCOL_EQUAL)
                    usable[static_cast<unsigned char>(chars[i - 1])] = usable[static_cast<unsigned char>(chars[i])] =
                        false;
            }
            rank[static_cast<unsigned char>(chars[i])] = next;
        }
        for (int c = 0; c < 128; ++c)
            if (!usable[static_cast<std::size_t>(c)]) rank[static_cast<std::size_t>(c)] = -1;
        // One unusable digit is enough to switch the quick path off altogether.
        digitRank = rank['0'];
        for (char d = '0'; d <= '9'; ++d)
            if (rank[static_cast<unsigned char>(d)] < 0) digitRank = -1;
        // With every rank at -1 no character counts as plain, so any text that has one goes to the
        // collator.
        if (U_FAILURE(status)) rank.fill(-1);
    }
};

const AsciiOrder& asciiOrder() {
    static const AsciiOrder order;
    return order;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::weak_ordering orderOf(int a, int b) {
    return a < b ? std::weak_ordering::less : a > b ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

}  // namespace

// Finds the first place where the ranks differ, settles any number around it by value, and
// otherwise lets the ranks there decide. "File2" and "file10" agree up to p = 4, then the runs "2"
// and "10" make the first one less. Other characters than usable ASCII leave the work to the
// collator.
std::weak_ordering quickStandardCompare(std::string_view a, std::string_view b) {
    const AsciiOrder& order = asciiOrder();
    auto plain = [&](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [&](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 0x80 && order.rank[u] >= 0;
        });
    };
    if (order.digitRank < 0 || !plain(a) || !plain(b)) return standardCompare(a, b);
    auto rank = [&](char c) { return order.rank[static_cast<unsigned char>(c)]; };

    // Equal ranks up to p: the texts are the same there but for letter case.
    std::size_t p = 0;
    const std::size_t common = std::min(a.size(), b.size());
    while (p < common && rank(a[p]) == rank(b[p])) ++p;

    const bool digitAt = (p < a.size() && isDigit(a[p])) || (p < b.size() && isDigit(b[p]));
    // The difference may fall inside a number, so its start has to be found first. For "a19" and
    // "a123", p is 2 and "9" against "2" would mislead; from start 1 the runs are "19" and "123",
    // and the first is less.
    if (digitAt || (p > 0 && isDigit(a[p - 1]))) {
        // Inside or at a run of digits: the runs compare by value.
        std::size_t start = p;
        while (start > 0 && isDigit(a[start - 1])) --start;
        std::size_t endA = start, endB = start;
        while (endA < a.size() && isDigit(a[endA])) ++endA;
        while (endB < b.size() && isDigit(b[endB])) ++endB;
        const std::string_view runA = a.substr(start, endA - start), runB = b.substr(start, endB - start);
        // One run is empty only if the number begins at p.
        if (runA.empty() || runB.empty()) {
            // A number on one side only: the digit group against the other
            // character, or against the end of the shorter text.
            if (runA.empty()) return p == a.size() ? std::weak_ordering::less : orderOf(rank(a[p]), order.digitRank);
            return p == b.size() ? std::weak_ordering::greater : orderOf(order.digitRank, rank(b[p]));
        }
        if (runA.size() > 200 || runB.size() > 200) return standardCompare(a, b);
        if (runA != runB) {
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare digit by digit: "007" becomes "7" and is less than "12". The min turns the
            // npos of an all-zero run into an empty value.
            const std::string_view valueA = runA.substr(std::min(runA.find_first_not_of('0'), runA.size()));
            const std::string_view valueB = runB.substr(std::min(runB.find_first_not_of('0'), runB.size()));
            if (valueA.size() != valueB.size())
                return valueA.size() < valueB.size() ? std::weak_ordering::less : std::weak_ordering::greater;
            const int byValue = valueA.compare(valueB);
            if (byValue != 0) return orderOf(byValue, 0);
            return standardCompare(a, b);  // the same number written with other leading zeros
        }
        // The same run on both sides, ending at p: the rest decides below.
    }
    // "File" and "file" end here as equivalent, because ranks ignore case.
    if (p == a.size() && p == b.size()) return std::weak_ordering::equivalent;
    if (p == a.size()) return std::weak_ordering::less;
    if (p == b.size()) return std::weak_ordering::greater;
    return orderOf(rank(a[p]), rank(b[p]));
}

// Comparing two keys byte by byte gives the order of standardCompare, which pays off when a text
// is compared many times.
std::string standardSortKey(std::string_view text) {
    icu::UnicodeString source = fromUTF8(text);
    const icu::Collator& collator = standardCollator();
    std::string key(64, '\0');
    // getSortKey returns the length it needs even if the buffer is too small. A key of 90 bytes
    // overruns the first 64, so the buffer grows to 90 and a second call fills it.
    int32_t length =
        collator.getSortKey(source, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<size_t>(length));
        length = collator.getSortKey(source, reinterpret_cast<uint8_t*>(key.data()), length);
    }
    // The key ends with a NUL terminator that carries no order.
    key.resize(static_cast<size_t>(length > 0 ? length - 1 : 0));
    return key;
}

// Returns a view into the caller's text, valid only as long as that text is.
std::string_view trimmedWhitespace(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // An ill-formed byte counts as content and ends the trimming.
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start = next;
    }
    int32_t end = length;
    // Stops at start, so text that is all whitespace gives an empty view.
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

namespace {

// Calls `visit` with each scalar of `text` until it answers false; false
// when the text is not well-formed UTF-8 or a visit said no.
template <typename Visit>
bool everyScalar(std::string_view text, Visit visit) {
    // A longer text is turned away instead of having its length cut by the cast below.
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    // Empty text causes no visits and therefore passes.
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || !visit(c)) return false;
    }
    return true;
}

}  // namespace

// Format characters are refused as well, and the zero-width joiner is one, so an emoji sequence
// built with it does not pass. Tabs and line breaks fail as controls.
bool isDisplayable(std::string_view text) {
    return everyScalar(text, [](UChar32 c) {
        switch (u_charType(c)) {
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
            return false;
        default:
            return true;
        }
    });
}

bool isFreeOfSpaceAndControls(std::string_view text) {
    return everyScalar(text, [](UChar32 c) { return c >= 0x20 && !u_isUWhiteSpace(c); });
}

std::string languageCode(std::string_view identifier) {
    // The copy supplies the terminating null that a string_view need not have.
    const std::string text(identifier);
    icu::Locale locale(text.c_str());
    const char* language = locale.getLanguage();
    // "en_US" gives "en"; an identifier in which ICU finds no language is returned whole.
    if (locale.isBogus() || language == nullptr || language[0] == '\0') return text;
    return language;
}

bool isBlank(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // Tab is named separately because its category is control, not space. A line break is
        // therefore not blank, while empty text is.
        if (c < 0 || !(c == '\t' || u_charType(c) == U_SPACE_SEPARATOR)) return false;
    }
    return true;
}

}  // namespace Platform::Unicode
