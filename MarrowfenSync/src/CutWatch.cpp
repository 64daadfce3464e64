/*
 * Compares each clipboard text with the last cut kept in latest_ and reports only what changed,
 * and tells whether a text is the cut of exactly the given items.
 */
#include "MarrowfenSync/CutWatch.h"

namespace MarrowfenSync {

using MarrowfenKit::FileManagerCut::Report;

std::optional<Report> CutWatch::changed(std::optional<std::string_view> gnomeCopiedFiles) {
    std::optional<Report> now;
    if (gnomeCopiedFiles && gnomeCopiedFiles->size() <= maxTextBytes) {
        auto items = MarrowfenKit::FileManagerCut::itemsOfGnomeCopiedFiles(*gnomeCopiedFiles);
        if (items && !items->empty()) now = Report::cut(std::move(*items));
    }
    if (now) {
        if (now == latest_) return std::nullopt;
        latest_ = now;
        return now;
    }
    // Without a cut before there is nothing to end, so ended is reported once per cut, however
    // many other texts follow.
    if (!latest_) return std::nullopt;
    latest_.reset();
    return Report::ended();
}

bool isCutOf(std::string_view gnomeCopiedFiles, const std::vector<Platform::FileURL>& items) {
    if (items.empty() || gnomeCopiedFiles.size() > CutWatch::maxTextBytes) return false;
    return MarrowfenKit::FileManagerCut::itemsOfGnomeCopiedFiles(gnomeCopiedFiles) == items;
}

}  // namespace MarrowfenSync
