// UTF-8 checking and decoding that never fails: ill-formed bytes become
// U+FFFD, one per maximal ill-formed subsequence, as Unicode recommends (and
// as ICU and the web's decoders do). Without ICU, so that a program that
// only checks names (the zip writer) does not load it.

#include "Platform/Unicode.h"

namespace Platform::Unicode {

namespace {

// The byte sequence that starts at `i`: where it ends, and whether it is one
// well-formed character or a maximal ill-formed subpart (which ends before
// the byte that broke it).
struct Sequence {
    std::size_t end;
    bool wellFormed;
};

Sequence sequenceAt(std::string_view bytes, std::size_t i) {
    const std::size_t n = bytes.size();
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) return {i + 1, true};
    // The number of continuation bytes and the range of the first one.
    int continuations = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead == 0xE0) {
        continuations = 2, low = 0xA0;
    } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
        continuations = 2;
    } else if (lead == 0xED) {
        continuations = 2, high = 0x9F;
    } else if (lead == 0xF0) {
        continuations = 3, low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        continuations = 3;
    } else if (lead == 0xF4) {
        continuations = 3, high = 0x8F;
    } else {
        return {i + 1, false};
    }
    std::size_t j = i + 1;
    for (int k = 0; k < continuations; ++k, ++j) {
        if (j >= n) return {j, false};
        const auto c = static_cast<unsigned char>(bytes[j]);
        const unsigned char lo = k == 0 ? low : 0x80;
        const unsigned char hi = k == 0 ? high : 0xBF;
        if (c < lo || c > hi) return {j, false};
    }
    return {j, true};
}

}  // namespace

bool isValidUTF8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Sequence sequence = sequenceAt(text, i);
        if (!sequence.wellFormed) return false;
        i = sequence.end;
    }
    return true;
}

std::string decodeUTF8Replacing(std::string_view bytes) {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Sequence sequence = sequenceAt(bytes, i);
        if (sequence.wellFormed) {
            text.append(bytes.substr(i, sequence.end - i));
        } else {
            text += replacement;  // the bytes up to the offending one form one subpart
        }
        i = sequence.end;
    }
    return text;
}

}  // namespace Platform::Unicode
