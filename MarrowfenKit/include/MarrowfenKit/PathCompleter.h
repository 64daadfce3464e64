#pragma once
// Shell-like completion of typed paths for the go-to panel: the entries of
// the typed folder that begin with the typed last component, folders first,
// and the longest text they all share.
//
// Nothing here throws: a folder that cannot be read gives no matches.

#include "Platform/FileURL.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MarrowfenKit {

// One completion match.
struct PathEntry {
    std::string name;          // the entry's name in its folder, spelled as on disk
    bool isDirectory = false;  // a folder (links followed)

    PathEntry(std::string name, bool isDirectory) : name(std::move(name)), isDirectory(isDirectory) {}
    const std::string& id() const { return name; }
    friend bool operator==(const PathEntry&, const PathEntry&) = default;
};

// The result of one completion.
struct PathCompletion {
    Platform::FileURL folder;              // the folder that was listed, standardized
    std::string prefix;                    // the typed last component (may be empty)
    std::vector<PathEntry> matches;        // at most `limit`, in display order
    std::optional<std::string> completed;  // the field's new text; none when nothing longer is offered

    PathCompletion(Platform::FileURL folder, std::string prefix, std::vector<PathEntry> matches,
                   std::optional<std::string> completed)
        : folder(std::move(folder)),
          prefix(std::move(prefix)),
          matches(std::move(matches)),
          completed(std::move(completed)) {}
    friend bool operator==(const PathCompletion&, const PathCompletion&) = default;
};

struct PathCompleter {
    std::string home;  // the user's home folder
    int limit = 0;     // the most matches returned; not negative

    PathCompleter(std::string home, int limit) : home(std::move(home)), limit(limit) {}

    // Lists the folder part of the expanded text (the home folder, or the
    // base, when nothing is typed; the home folder for "~" and "$HOME"
    // alone) and keeps the names that begin with the
    // last component, ignoring case and diacritics; hidden names only when
    // that component begins with ".". Folders (links followed; a folder is
    // a folder whatever its name ends with) come first, then the file manager's name order; names that order the
    // same keep the listing's order. `completed` is the typed text with its
    // last component replaced by the longest prefix all kept names share
    // (plus "/" for a single folder), when that says more than was typed.
    // An unreadable or missing folder gives no matches.
    PathCompletion complete(std::string_view text, const std::optional<Platform::FileURL>& base) const;

    // The typed text (trimmed, unquoted or unescaped) with its last
    // component replaced by `name`; "~" or "$HOME" alone becomes
    // "~/<name>" or "$HOME/<name>". The typed
    // folder part ("~/", "$HOME/", a file URL, a relative path) is kept.
    static std::string replacingLastComponent(std::string_view text, std::string_view name);
};

}  // namespace MarrowfenKit
