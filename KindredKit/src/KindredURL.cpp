/*
 * Splits a URL into its parts without decoding or normalizing them, and puts them together again.
 * The splitter cuts from the outside in: fragment, query, scheme, authority, and what is left is
 * the path. Each part is checked against its own character set, and one bad character makes the
 * whole text no URL. Text without a scheme or host is still accepted as a relative reference, so
 * callers that need those must test for them.
 */
#include "KindredKit/KindredURL.h"

#include "Platform/Ascii.h"

namespace KindredKit {

namespace {

using Platform::Ascii::isAlpha;
using Platform::Ascii::isDigit;
using Platform::Ascii::isUrlSubDelim;
using Platform::Ascii::isUrlUnreserved;
constexpr bool isHex(char c) {
    return Platform::Ascii::isHexDigit(c);
}

// Whether every character of `text` is in the set that `allowed` accepts,
// with "%" only as the start of a two-digit hexadecimal escape.
template <typename Allowed>
bool isEncoded(std::string_view text, Allowed allowed) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: in "%4" at the end, i + 2 equals the size and
            // the escape is refused before anything past the end is read.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
        } else if (!allowed(c)) {
            return false;
        }
    }
    return true;
}

bool isPathChar(char c) {
    return isUrlUnreserved(c) || isUrlSubDelim(c) || c == ':' || c == '@' || c == '/';
}
bool isQueryChar(char c) {
    return isPathChar(c) || c == '?';
}
bool isUserInfoChar(char c) {
    return isUrlUnreserved(c) || isUrlSubDelim(c) || c == ':';
}
bool isRegNameChar(char c) {
    return isUrlUnreserved(c) || isUrlSubDelim(c);
}

bool isValidHost(std::string_view host) {
    if (!host.empty() && host.front() == '[') {
        // An IP literal: hexadecimal digits, ":" and "." (IPv4 tail), or a
        // "v" future form of unreserved, sub-delimiters and ":".
        if (host.size() < 3 || host.back() != ']') return false;
        for (char c : host.substr(1, host.size() - 2)) {
            if (!(isUrlUnreserved(c) || isUrlSubDelim(c) || c == ':')) return false;
        }
        return true;
    }
    return isEncoded(host, isRegNameChar);
}

bool isValidScheme(std::string_view scheme) {
    if (scheme.empty() || !isAlpha(scheme.front())) return false;
    for (char c : scheme) {
        if (!(isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.')) return false;
    }
    return true;
}

}  // namespace

// Changes A to Z only, whatever the locale, and leaves all other bytes as they are.
std::string asciiLowercased(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::optional<URLParts> splitURL(std::string_view text) {
    URLParts parts;
    std::string_view rest = text;

    // The fragment is cut off first because a "?" after the "#" belongs to it. The query then
    // starts at the first "?", so in "?q=1?x" the second one stays in the query.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        auto fragment = rest.substr(hash + 1);
        if (!isEncoded(fragment, isQueryChar)) return std::nullopt;
        parts.fragment = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        auto query = rest.substr(question + 1);
        if (!isEncoded(query, isQueryChar)) return std::nullopt;
        parts.query = std::string(query);
        rest = rest.substr(0, question);
    }
    // A scheme is the text before the first ":" when that text comes before
    // any "/" and is a valid scheme name.
    if (auto colon = rest.find(':'); colon != std::string_view::npos && colon < rest.find('/')) {
        // With no "/" in the text, find returns npos, the largest value, so a colon anywhere still
        // counts as the end of a scheme.
        auto scheme = rest.substr(0, colon);
        if (!isValidScheme(scheme)) return std::nullopt;  // "1a:b" is no relative reference either
        parts.scheme = std::string(scheme);
        rest = rest.substr(colon + 1);
    }
    if (rest.starts_with("//")) {
        rest = rest.substr(2);
        auto slash = rest.find('/');
        auto authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        // The last "@" ends the user information. An earlier one then falls inside it, where "@"
        // is not allowed, so "a@b@host" is refused.
        if (auto at = authority.rfind('@'); at != std::string_view::npos) {
            auto userInfo = authority.substr(0, at);
            if (!isEncoded(userInfo, isUserInfoChar)) return std::nullopt;
            auto colon = userInfo.find(':');
            parts.user = std::string(userInfo.substr(0, colon));
            if (colon != std::string_view::npos) parts.password = std::string(userInfo.substr(colon + 1));
            authority = authority.substr(at + 1);
        }
        // The port follows the last ":" that is not inside an IP literal.
        auto bracket = authority.rfind(']');
        auto colon = authority.rfind(':');
        if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
            // A colon with nothing after it gives an empty port, not an absent one; that lets
            // string() write the colon back. The digits are not checked for range.
            auto port = authority.substr(colon + 1);
            for (char c : port) {
                if (!isDigit(c)) return std::nullopt;
            }
            parts.port = std::string(port);
            authority = authority.substr(0, colon);
        }
        // This also catches an unclosed literal: "[::1" has no "]", so its last colon is taken for
        // a port mark, and the "[:" that remains is too short.
        if (!isValidHost(authority)) return std::nullopt;
        parts.host = std::string(authority);
    }
    if (!isEncoded(rest, isPathChar)) return std::nullopt;
    parts.path = std::string(rest);
    return parts;
}

// Writes the delimiter of each part that is present, even if the part is empty, so the result of
// splitURL comes back as it was written. User, password and port are written only along with a
// host.
std::string URLParts::string() const {
    std::string text;
    if (scheme) text += *scheme + ":";
    if (host) {
        text += "//";
        if (user) {
            text += *user;
            if (password) text += ":" + *password;
            text += "@";
        }
        text += *host;
        if (port) text += ":" + *port;
    }
    text += path;
    if (query) text += "?" + *query;
    if (fragment) text += "#" + *fragment;
    return text;
}

}  // namespace KindredKit
