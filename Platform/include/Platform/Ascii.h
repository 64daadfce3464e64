#pragma once
// ASCII character tests, trimming and splitting, for protocol text (URLs, headers,
// identifiers) where only ASCII counts, whatever the locale.

#include <string_view>
#include <vector>

namespace Platform::Ascii {

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool isAlpha(char c) {
    return isLower(c) || isUpper(c);
}
constexpr bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The URL character classes of RFC 3986: "unreserved" (letters, digits and
// "-._~") and "sub-delims" ("!$&'()*+,;=").
constexpr bool isUrlUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
constexpr bool isUrlSubDelim(char c) {
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}
constexpr char lowered(char c) {
    return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII white space: space, tab, line feed, carriage return, vertical tab
// and form feed.
inline constexpr std::string_view whitespace = " \t\n\r\v\f";

// `text` without any of `characters` at either end.
constexpr std::string_view trimmed(std::string_view text, std::string_view characters = whitespace) {
    const auto first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

// The non-empty pieces of `text` between runs of `separator`: "/a//b/"
// split on '/' gives "a" and "b".
inline std::vector<std::string_view> fields(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == separator) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != separator) ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

}  // namespace Platform::Ascii
