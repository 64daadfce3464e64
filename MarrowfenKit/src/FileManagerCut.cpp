/*
 * Carries a cut between programs in two forms: clipboard formats that other file managers read,
 * and a command URL that reports the state of a cut. The clipboard half turns items into marked
 * lists with cutMarks and reads such lists back line by line. The Report half writes its items
 * with url and restores them with fromURL, which refuses text whose state and items disagree.
 */
#include "MarrowfenKit/FileManagerCut.h"

#include "CommandURLText.h"
#include "MarrowfenKit/FinderCommand.h"

namespace MarrowfenKit::FileManagerCut {

using Platform::FileURL;
using namespace CommandURLText;

namespace {
constexpr std::string_view stateName = "state";
constexpr std::string_view cutState = "cut";
constexpr std::string_view endedState = "ended";
}  // namespace

// Reads one URL per line, ending in LF or CRLF. Blank lines, lines starting with # and lines that
// are no URL are skipped, so one bad line doesn't lose the rest.
std::vector<FileURL> fileURLsOfUriList(std::string_view uriList) {
    std::vector<FileURL> urls;
    std::size_t start = 0;
    while (start < uriList.size()) {
        std::size_t end = uriList.find('\n', start);
        if (end == std::string_view::npos) end = uriList.size();
        std::string_view line = uriList.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line.front() != '#') {
            if (auto url = FileURL::fromURLString(line)) urls.push_back(std::move(*url));
        }
        // After a last line without a newline, end is the size, so start passes it and the loop
        // stops.
        start = end + 1;
    }
    return urls;
}

// The first line must be exactly "cut"; with any other word the result is nullopt, not an empty
// list. "cut" alone is a cut without items and gives an empty list.
std::optional<std::vector<FileURL>> itemsOfGnomeCopiedFiles(std::string_view text) {
    const std::size_t end = text.find('\n');
    std::string_view first = text.substr(0, end);
    if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
    if (first != "cut") return std::nullopt;
    if (end == std::string_view::npos) return std::vector<FileURL>{};
    return fileURLsOfUriList(text.substr(end + 1));
}

std::string uriListOf(const std::vector<FileURL>& items) {
    std::string list;
    for (const auto& item : items) {
        list += item.urlString();
        list += "\r\n";
    }
    return list;
}

// The same items in three formats: the GNOME one has the word first and no newline at the end,
// while the KDE one is a bare flag that goes with the URI list.
std::vector<ClipboardFormat> cutMarks(const std::vector<FileURL>& items) {
    std::string gnome = "cut";
    for (const auto& item : items) {
        gnome += '\n';
        gnome += item.urlString();
    }
    return {
        {std::string(gnomeCopiedFilesType), std::move(gnome)},
        {std::string(uriListType), uriListOf(items)},
        {std::string(kdeCutSelectionType), "1"},
    };
}

// Keeps the first maxItems items, the same limit that fromURL hands to itemPaths.
Report Report::cut(std::vector<FileURL> items) {
    if (items.size() > FinderCommand::maxItems) items.resize(FinderCommand::maxItems);
    return Report{std::move(items)};
}

std::string Report::url() const {
    std::string out = urlStart(host);
    // The state isn't stored but follows from the items: none means the cut has ended.
    appendQueryItem(out, stateName, items.empty() ? endedState : cutState, QueryItem::first);
    for (const auto& item : items) appendQueryItem(out, "item", pathText(item), QueryItem::following);
    return out;
}

std::optional<Report> Report::fromURL(std::string_view url) {
    const auto pairs = queryPairs(url, host);
    if (!pairs) return std::nullopt;
    const Pair* state = firstNamed(*pairs, stateName);
    if (!state || !state->value || (*state->value != cutState && *state->value != endedState)) return std::nullopt;
    auto items = itemPaths(*pairs, FinderCommand::maxItems);
    if (!items) return std::nullopt;
    // A cut names its items; an end names none.
    if ((*state->value == cutState) == items->empty()) return std::nullopt;
    return Report{std::move(*items)};
}

}  // namespace MarrowfenKit::FileManagerCut
