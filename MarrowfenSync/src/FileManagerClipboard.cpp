/*
 * Builds the clipboard formats for a plain text and for a cut of files, the latter only from a
 * list it accepts as a whole.
 */
#include "MarrowfenSync/FileManagerClipboard.h"

#include "MarrowfenKit/FinderCommand.h"
#include "Platform/Unicode.h"

namespace MarrowfenSync::FileManagerClipboard {

std::vector<Format> textFormats(std::string_view text) {
    std::vector<Format> formats{{"text/plain;charset=utf-8", std::string(text)}};
    if (Platform::Unicode::isValidUTF8(text)) formats.push_back({"text/plain", std::string(text)});
    return formats;
}

std::optional<std::vector<Format>> cutFormats(const std::vector<std::string>& paths) {
    if (paths.empty() || paths.size() > MarrowfenKit::FinderCommand::maxItems) return std::nullopt;
    std::vector<Platform::FileURL> items;
    items.reserve(paths.size());
    for (const auto& path : paths) {
        // One path that is empty, relative or contains a null byte refuses the whole cut, so no
        // item is dropped silently.
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return std::nullopt;
        items.emplace_back(path);
    }
    return MarrowfenKit::FileManagerCut::cutMarks(items);
}

}  // namespace MarrowfenSync::FileManagerClipboard
