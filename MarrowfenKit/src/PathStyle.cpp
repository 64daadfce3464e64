/*
 * Renders file URLs as text in a chosen style, for one item or a list, and supplies each style's
 * identifier and title. Except for the bare name, the URL is standardized first, then its path is
 * shortened, quoted or written as a URL. The list form calls the single form for each item and
 * puts a separator between the results.
 */
#include "MarrowfenKit/PathStyle.h"

#include "Platform/FileSystem.h"

namespace MarrowfenKit {

std::string_view rawValue(PathStyle style) {
    switch (style) {
    case PathStyle::posix:
        return "posix";
    case PathStyle::tilde:
        return "tilde";
    case PathStyle::quoted:
        return "quoted";
    case PathStyle::fileURL:
        return "fileURL";
    case PathStyle::name:
        return "name";
    }
    return {};
}

std::string_view title(PathStyle style) {
    switch (style) {
    case PathStyle::posix:
        return "Path";
    case PathStyle::tilde:
        return "Path from ~";
    case PathStyle::quoted:
        return "Path for Terminal (quoted)";
    case PathStyle::fileURL:
        return "File URL";
    case PathStyle::name:
        return "Name Only";
    }
    return {};
}

std::string format(PathStyle style, const Platform::FileURL& url, std::string_view home) {
    // Taken from the URL as given, before standardizing can change its last component.
    if (style == PathStyle::name) return url.lastPathComponent();
    Platform::FileURL standard = url.standardized();
    switch (style) {
    case PathStyle::posix:
        return standard.path();
    case PathStyle::tilde:
        return tildePath(standard.path(), home);
    case PathStyle::quoted:
        return shellQuoted(standard.path());
    case PathStyle::fileURL: {
        std::string text = standard.urlString();
        // Looks at the disk: a folder's URL ends in a slash even when the given one did not.
        if (text.back() != '/' && Platform::FileSystem::isDirectory(standard)) text.push_back('/');
        return text;
    }
    case PathStyle::name:
        break;
    }
    return {};
}

std::string format(PathStyle style, const std::vector<Platform::FileURL>& urls, std::string_view home) {
    // Quoted paths share one line, so a shell reads them as separate arguments.
    const char* separator = style == PathStyle::quoted ? " " : "\n";
    std::string out;
    for (size_t i = 0; i < urls.size(); ++i) {
        if (i > 0) out += separator;
        out += format(style, urls[i], home);
    }
    return out;
}

std::string tildePath(std::string_view path, std::string_view home) {
    if (!home.empty() && home.back() == '/') home.remove_suffix(1);
    if (path == home) return "~";
    // An empty home would match every absolute path and turn "/etc" into "~/etc".
    if (home.empty()) return std::string(path);
    // The slash after the home part is required: with home "/home/al", "/home/al/x" becomes "~/x"
    // but "/home/alice" stays whole.
    if (path.size() > home.size() && path.substr(0, home.size()) == home && path[home.size()] == '/') {
        return "~" + std::string(path.substr(home.size()));
    }
    return std::string(path);
}

std::string shellQuoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped
            // quote added and the quoting opened again: it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out.push_back(c);
        }
    }
    out.push_back('\'');
    return out;
}

}  // namespace MarrowfenKit
