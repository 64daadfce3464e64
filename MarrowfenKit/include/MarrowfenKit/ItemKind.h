#pragma once
// Whether an item is a folder, where naming rules differ: a folder's name
// has no extension.
//
// Nothing here throws.

namespace MarrowfenKit {

enum class ItemKind { file, folder };

// The kind for a file system's answer to "is it a folder?".
constexpr ItemKind itemKind(bool isFolder) {
    return isFolder ? ItemKind::folder : ItemKind::file;
}

}  // namespace MarrowfenKit
