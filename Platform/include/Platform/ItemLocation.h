#pragma once
// Finding an item again by its identity (FileSystem::identity) once it may
// have been renamed in the folder it was put in.
//
// Nothing here throws: what cannot be read finds nothing.

#include "Platform/FileSystem.h"
#include "Platform/FileURL.h"

#include <optional>

namespace Platform::FileSystem {

// Where the item with `identity` is now within the folder it was put in:
// `url` when it still holds that item, else the entry of url's folder that
// does (the item was renamed in place); nullopt when neither does (it was
// removed, or moved out of the folder) or the folder cannot be read.
std::optional<FileURL> locate(const FileURL& url, const ItemIdentity& identity);

}  // namespace Platform::FileSystem
