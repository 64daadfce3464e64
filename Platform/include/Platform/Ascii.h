#pragma once
// ASCII character tests and trimming, for protocol text (URLs, headers,
// identifiers) where only ASCII counts, whatever the locale.

#include <string_view>

namespace Platform::Ascii {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isAlpha(char c) { return isLower(c) || isUpper(c); }
constexpr bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr char lowered(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII white space: space, tab, line feed, carriage return, vertical tab
// and form feed.
inline constexpr std::string_view whitespace = " \t\n\r\v\f";

// `text` without any of `characters` at either end.
constexpr std::string_view trimmed(std::string_view text, std::string_view characters = whitespace) {
    const auto first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

}  // namespace Platform::Ascii
