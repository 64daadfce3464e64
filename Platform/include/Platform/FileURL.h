#pragma once
// A file location: one small value over an absolute path, kept as the UTF-8
// bytes it was given. Whether it names a folder is asked of the file system
// when needed (see FileSystem.h); nothing here touches the disk except
// resolvingSymlinks().
//
// Errors: nothing throws; text that is no file URL gives nullopt, and
// resolvingSymlinks() resolves as much of the path as can be read.

#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

class FileURL {
public:
    FileURL() = default;
    // The path as given (absolute expected; a relative path is taken relative
    // to the current folder and made absolute). Trailing slashes are kept
    // until standardized() is asked for.
    explicit FileURL(std::string path);
    static FileURL fromPath(std::string path) { return FileURL(std::move(path)); }

    // "file://" URL text, as written by the platform: path bytes outside the
    // unreserved set and "/" are percent-encoded. Returns nullopt for text
    // that is not a file URL with an absolute path.
    std::string urlString() const;
    static std::optional<FileURL> fromURLString(std::string_view text);

    const std::string& path() const { return path_; }
    bool empty() const { return path_.empty(); }

    // The last path component; a trailing "/" does not count. "/" for the root.
    std::string lastPathComponent() const;
    // The path extension: the text after the last "." of the last component,
    // empty when there is none. A name whose only dot is its first character
    // (".profile") and a name that ends in "." have no extension.
    std::string pathExtension() const;
    FileURL deletingLastPathComponent() const;
    FileURL deletingPathExtension() const;
    FileURL appending(std::string_view component) const;

    // "." and "..", repeated and trailing slashes removed; purely textual.
    FileURL standardized() const;
    // standardized(), then every symbolic link in the path resolved as far as
    // the path exists (the rest is appended unchanged).
    FileURL resolvingSymlinks() const;

    // Whether this path is `folder` or lies below it (every path lies below
    // "/"), the paths taken as they stand: byte for byte, as the file system
    // nests them, or else under canonical equivalence. The byte test comes
    // first because normalizing replaces bytes that are not UTF-8, so a name
    // such as "caf\xE9" need not stay a prefix of the normalized path below
    // it. Nothing is resolved: callers resolve links first where that matters.
    bool isSameOrInside(const FileURL& folder) const;

    friend bool operator==(const FileURL&, const FileURL&) = default;
    friend auto operator<=>(const FileURL&, const FileURL&) = default;

private:
    std::string path_;
};

// A name's split into base and extension by the platform's rule above.
struct NameParts {
    std::string base;
    std::string extension;  // without the dot; empty when there is none
};
NameParts splitName(std::string_view name);

}  // namespace Platform

template <>
struct std::hash<Platform::FileURL> {
    size_t operator()(const Platform::FileURL& url) const noexcept { return std::hash<std::string>{}(url.path()); }
};
