#pragma once
// The icon of an item on disk as the desktop's icon theme draws it, in two
// steps so that no read of the disk happens on the UI thread: lookUp() reads
// what the icon depends on (whether the item is a folder, its file type,
// which may take the start of its content) and runs on a reading executor;
// themeIcon() then finds the icon in the theme on the UI thread.

#include <QIcon>
#include <QStringList>

#include <string>

namespace Marrowfen::ItemIcon {

// What the icon of one item is made from.
struct Names {
    QStringList themeNames;  // the theme icons to try, best first
    bool folder = false;

    friend bool operator==(const Names&, const Names&) = default;
};

// Any thread: reads the item at `path` (a missing one gets its type from its
// name).
Names lookUp(const std::string& path);
// UI thread. Null when the theme has none of the names (or there is no
// theme): callers draw their own symbol.
QIcon themeIcon(const Names& names);

}  // namespace Marrowfen::ItemIcon
