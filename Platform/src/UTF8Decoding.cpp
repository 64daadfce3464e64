// UTF-8 decoding that never fails: ill-formed bytes become U+FFFD, one per
// maximal ill-formed subsequence, as Unicode recommends (and as ICU and the
// web's decoders do).

#include "Platform/Unicode.h"

namespace Platform::Unicode {

std::string decodeUTF8Replacing(std::string_view bytes) {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            text += static_cast<char>(lead);
            ++i;
            continue;
        }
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
            text += replacement;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complete = true;
        for (int k = 0; k < continuations; ++k, ++j) {
            if (j >= n) {
                complete = false;
                break;
            }
            const auto c = static_cast<unsigned char>(bytes[j]);
            const unsigned char lo = k == 0 ? low : 0x80;
            const unsigned char hi = k == 0 ? high : 0xBF;
            if (c < lo || c > hi) {
                complete = false;
                break;
            }
        }
        if (complete) {
            text.append(bytes.substr(i, j - i));
        } else {
            text += replacement;  // the bytes up to the offending one form one subpart
        }
        i = j;
    }
    return text;
}

}  // namespace Platform::Unicode
