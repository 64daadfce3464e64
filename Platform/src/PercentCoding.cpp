/*
 * Percent-encodes bytes for URLs and decodes them again. Encoding goes byte by byte, so a
 * non-ASCII UTF-8 character becomes one escape per byte, and the EscapeSet decides which bytes
 * stand. Decoding is a single pass that does not reread its own output: "%2541" gives "%41", not
 * "A". It leaves "+" alone and does not check that the result is UTF-8.
 */
#include "Platform/PercentCoding.h"

#include "Platform/Ascii.h"

namespace Platform::PercentCoding {

namespace {

bool staysAsIs(unsigned char byte, EscapeSet set) {
    const char c = static_cast<char>(byte);
    if (Ascii::isUrlUnreserved(c) || c == '/') return true;
    if (set == EscapeSet::path) return false;
    if (set == EscapeSet::pathWithDelimiters) {
        return Ascii::isUrlSubDelim(c) || c == ':' || c == '@' || c == '[' || c == ']';
    }
    // In a query value "&" and "=" would split it; the rest may stand.
    return (Ascii::isUrlSubDelim(c) && c != '&' && c != '=') || c == ':' || c == '@' || c == '?';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void appendEncoded(std::string& out, std::string_view bytes, EscapeSet set) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (unsigned char c : bytes) {
        if (staysAsIs(c, set)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
}

std::string encoded(std::string_view bytes, EscapeSet set) {
    std::string out;
    out.reserve(bytes.size());
    appendEncoded(out, bytes, set);
    return out;
}

std::optional<std::string> decoded(std::string_view text, LoneEscape loneEscape) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the "%", so a "%4" at the very end counts as a lone
        // one and nothing is read past the text.
        const int hi = text[i] == '%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int lo = hi >= 0 ? hexValue(text[i + 2]) : -1;
        if (lo >= 0) {
            // For "%2F" this is 2 * 16 + 15 = 47, the slash.
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (text[i] == '%' && loneEscape == LoneEscape::reject) {
            return std::nullopt;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace Platform::PercentCoding
