#include "Platform/FileURL.h"

#include "Platform/Ascii.h"
#include "Platform/PercentCoding.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

std::string currentFolder() {
    std::string buffer(PATH_MAX, '\0');
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
    // The buffer was filled with PATH_MAX NULs; those left after the folder's name must not become
    // part of the path.
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

}  // namespace

FileURL::FileURL(std::string path) : path_(std::move(path)) {
    // With the working folder "/home", "a/b" becomes "/home/a/b". An empty path stays empty.
    if (!path_.empty() && path_.front() != '/') path_ = currentFolder() + "/" + path_;
}

std::string FileURL::urlString() const {
    std::string out = "file://";
    PercentCoding::appendEncoded(out, path_, PercentCoding::EscapeSet::path);
    return out;
}

std::optional<FileURL> FileURL::fromURLString(std::string_view text) {
    constexpr std::string_view scheme = "file://";
    if (text.substr(0, scheme.size()) != scheme) return std::nullopt;
    text.remove_prefix(scheme.size());
    if (text.substr(0, 9) == "localhost") text.remove_prefix(9);
    if (text.empty() || text.front() != '/') return std::nullopt;
    std::optional<std::string> path = PercentCoding::decoded(text, PercentCoding::LoneEscape::reject);
    // An escaped NUL appears only after decoding, and it would end the path early in C calls.
    if (!path || path->find('\0') != std::string::npos) return std::nullopt;
    return FileURL(std::move(*path));
}

std::string FileURL::lastPathComponent() const {
    auto parts = Ascii::fields(path_, '/');
    if (parts.empty()) return path_.empty() ? std::string() : std::string("/");
    return std::string(parts.back());
}

std::string FileURL::pathExtension() const {
    return splitName(lastPathComponent()).extension;
}

FileURL FileURL::deletingLastPathComponent() const {
    auto parts = Ascii::fields(path_, '/');
    if (parts.empty()) return *this;
    std::string out;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        out += '/';
        out += parts[i];
    }
    if (out.empty()) out = "/";
    FileURL url;
    url.path_ = std::move(out);
    return url;
}

FileURL FileURL::deletingPathExtension() const {
    std::string name = lastPathComponent();
    NameParts parts = splitName(name);
    if (parts.extension.empty()) return *this;
    return deletingLastPathComponent().appending(parts.base);
}

FileURL FileURL::appending(std::string_view component) const {
    std::string out = path_;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    // The root already ends in its slash, so "/" and "b" give "/b", while "/a//" is trimmed first
    // and gives "/a/b".
    if (out != "/") out += '/';
    out += component;
    FileURL url;
    url.path_ = std::move(out);
    return url;
}

FileURL FileURL::standardized() const {
    std::vector<std::string_view> kept;
    for (auto part : Ascii::fields(path_, '/')) {
        if (part == ".") continue;
        if (part == "..") {
            // A ".." at the root is dropped, so "/../a" gives "/a". Symlinks aren't consulted:
            // "/link/../x" gives "/x" wherever the link leads.
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string out;
    for (auto part : kept) {
        out += '/';
        out += part;
    }
    if (out.empty()) out = "/";
    FileURL url;
    url.path_ = std::move(out);
    return url;
}

FileURL FileURL::resolvingSymlinks() const {
    // realpath() resolves the longest existing prefix; the missing rest is
    // appended as written.
    FileURL standard = standardized();
    std::string path = standard.path_;
    std::string rest;
    // Each failure moves one component from `path` to `rest`. If only "/a" exists and links to
    // "/x", "/a/b/c" is tried, then "/a/b", then "/a", giving "/x" + "/b/c".
    while (true) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved != nullptr) {
            std::string out(resolved);
            std::free(resolved);
            // A resolved "/" is left out because `rest` brings its own leading slash.
            if (!rest.empty()) out = (out == "/" ? std::string() : out) + rest;
            FileURL url;
            url.path_ = std::move(out);
            return url;
        }
        if (path == "/" || path.empty()) return standard;
        size_t slash = path.rfind('/');
        rest = path.substr(slash) + rest;
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

// Splits at the last dot, so "b.tar.gz" gives "b.tar" and "gz". Names such as ".profile" and
// "name." have no extension and stay whole.
NameParts splitName(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return {std::string(name), {}};
    }
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

}  // namespace Platform
