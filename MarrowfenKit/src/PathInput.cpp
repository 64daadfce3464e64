/*
 * Turns text typed or pasted as a path into a full path or a standardized file URL. The text first
 * loses its surrounding whitespace and either one pair of quotes or its backslash escapes; a file
 * URL is then decoded, a leading home shorthand is replaced, and what is still relative goes below
 * the base. Text that ends up empty gives no URL. No step here asks the disk whether the path
 * exists.
 */
#include "MarrowfenKit/PathInput.h"

#include "TypedPath.h"

#include "Platform/PercentCoding.h"
#include "Platform/Unicode.h"

namespace MarrowfenKit {

namespace {

bool startsWithFileScheme(std::string_view s) {
    constexpr std::string_view scheme = "file://";
    if (s.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != scheme[i]) return false;
    }
    return true;
}

// The decoded path of a file URL: what follows the host, up to a query or
// fragment, with percent escapes decoded. Nothing when an escape decodes to
// NUL or the path is not UTF-8, which no file name can hold.
std::optional<std::string> fileURLPath(std::string_view url) {
    std::string_view rest = url.substr(7);
    // Cut before decoding, so that an escaped "%3F" or "%23" stays part of the file name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    const size_t slash = rest.find('/');
    // Dropping the host turns "localhost/a" into "/a"; without a slash the path is empty.
    std::string_view encoded = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    std::string path = *Platform::PercentCoding::decoded(encoded, Platform::PercentCoding::LoneEscape::keep);
    if (path.find('\0') != std::string::npos) return std::nullopt;
    if (!Platform::Unicode::isValidUTF8(path)) return std::nullopt;
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string TypedPath::unwrap(std::string_view text) {
    const std::string_view s = Platform::Unicode::trimmedWhitespace(text);
    if (s.empty()) return {};
    const std::vector<std::size_t> ends = Platform::Unicode::graphemeEnds(s);
    if (ends.size() > 1) {
        // Quotes are compared as whole characters: one that carries a combining mark is longer
        // than one byte and does not count. Backslashes between matching quotes stay as they are.
        const bool firstIsQuote = ends.front() == 1 && (s.front() == '\'' || s.front() == '"');
        const bool lastIsSame = ends[ends.size() - 2] == s.size() - 1 && s.back() == s.front();
        if (firstIsQuote && lastIsSame) return std::string(s.substr(1, s.size() - 2));
    }
    if (s.find('\\') == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    bool escaped = false;
    std::size_t start = 0;
    for (std::size_t end : ends) {
        const std::string_view character = s.substr(start, end - start);
        start = end;
        if (!escaped && character == "\\") {
            escaped = true;
            continue;
        }
        escaped = false;
        out += character;
    }
    // A backslash at the very end escapes nothing and is kept.
    if (escaped) out += '\\';
    return out;
}

std::string PathInput::expand(std::string_view text, const std::optional<Platform::FileURL>& base,
                              std::string_view home) {
    std::string s = TypedPath::unwrap(text);
    if (startsWithFileScheme(s)) {
        if (std::optional<std::string> path = fileURLPath(s)) {
            // Read before `s` is replaced, because fileURLPath drops a final slash.
            const bool trailingSlash = s.back() == '/';
            s = std::move(*path);
            if (trailingSlash && s != "/") s += '/';
        }
    }
    std::string_view h = home;
    // A home of "/" becomes empty here, so "~/x" gives "/x" and not "//x".
    if (!h.empty() && h.back() == '/') h.remove_suffix(1);
    if (s == "~" || s == "$HOME") return h.empty() ? std::string("/") : std::string(h);
    if (s.starts_with("~/")) return std::string(h) + s.substr(1);
    if (s.starts_with("$HOME/")) return std::string(h) + s.substr(5);
    if (s.starts_with("/")) return s;
    // Must come before the base is added, or empty input would resolve to the base folder.
    if (s.empty()) return s;
    if (!base) return "/" + s;
    std::string out = base->path();
    if (out.empty() || out.back() != '/') out += '/';
    return out + s;
}

std::optional<Platform::FileURL> PathInput::resolve(std::string_view text, const std::optional<Platform::FileURL>& base,
                                                    std::string_view home) {
    std::string expanded = expand(text, base, home);
    if (expanded.empty()) return std::nullopt;
    return Platform::FileURL(std::move(expanded)).standardized();
}

}  // namespace MarrowfenKit
