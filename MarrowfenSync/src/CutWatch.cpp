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
    if (!latest_) return std::nullopt;
    latest_.reset();
    return Report::ended();
}

}  // namespace MarrowfenSync
