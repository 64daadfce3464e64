#pragma once
// What the file system says about one item (stat and lstat), and the
// descriptor-level helpers a folder listing needs.
//
// Errors: std::system_error with the errno and the failing call.

#include "Platform/FileDescriptor.h"
#include "Platform/FileURL.h"

#include <cstdint>
#include <string>

namespace Platform {

enum class LinkHandling { follow, noFollow };

struct ItemStatus {
    bool isDirectory;
    bool isSymbolicLink;     // only with LinkHandling::noFollow
    std::int64_t size;       // logical bytes
    std::int64_t allocated;  // bytes in allocated blocks
    std::uint64_t device;    // the volume the item is on
};

// The status of the item at `url`, of what a link there points to when
// `links` is `follow`. Throws std::system_error with the errno of the failed
// stat or lstat.
ItemStatus itemStatus(const FileURL& url, LinkHandling links);

// Opens the folder at `path` for listing and *at() calls. Throws
// std::system_error with the errno of the failed open.
FileDescriptor openFolder(const std::string& path);

// Whether `name` in the folder open at `folderFd` is a folder, following a
// link; false when it cannot be read.
bool isFolderAt(int folderFd, const std::string& name);

}  // namespace Platform
