/*
 * Keeps a bounded list of folder views, newest first, joining each folder with the selection noted
 * before it, so noteSelection has to run before noteFolder.
 */
#include "MarrowfenSync/ViewReport.h"

#include <algorithm>

namespace MarrowfenSync::ViewReport {

void ViewLog::noteSelection(std::vector<std::string> uris) {
    pending_ = std::move(uris);
}

void ViewLog::noteFolder(std::string folderURI) {
    // Erasing first leaves one view per folder, and has to precede the move that empties
    // folderURI.
    std::erase_if(views_, [&folderURI](const View& view) { return view.folder == folderURI; });
    views_.push_front(View{std::move(folderURI), std::move(pending_)});
    pending_.clear();
    while (views_.size() > limit_) views_.pop_back();
}

bool ViewLog::latestSelectionIs(std::string_view itemURI) const {
    return !views_.empty() && views_.front().selection.size() == 1 && views_.front().selection.front() == itemURI;
}

}  // namespace MarrowfenSync::ViewReport
