/*
 * Joins reveals that arrive in quick succession. The first goes to the workspace at once; while
 * recent_ is set, later ones collect in waiting_ until due() shows them together and schedules
 * itself again. A due() that finds nothing waiting ends the burst, so the next reveal is immediate
 * again.
 */
#include "Marrowfen/work/RevealBatch.h"

#include <algorithm>

namespace Marrowfen {

// Groups by parent folder and origin, in order of arrival. The same folder with another origin
// gets its own group, and a URL already in its group is skipped.
void RevealBatch::gather(std::vector<Folder>& folders, const std::vector<Platform::FileURL>& urls,
                         MarrowfenKit::CommandOrigin origin) {
    for (const auto& url : urls) {
        const Platform::FileURL folder = url.standardized().deletingLastPathComponent();
        auto found = std::find_if(folders.begin(), folders.end(),
                                  [&](const Folder& f) { return f.folder == folder && f.origin == origin; });
        if (found == folders.end()) {
            folders.push_back({folder, origin, {url}});
        } else if (std::find(found->items.begin(), found->items.end(), url) == found->items.end()) {
            found->items.push_back(url);
        }
    }
}

void RevealBatch::show(const std::vector<Folder>& folders) {
    for (const auto& folder : folders) workspace_.reveal(folder.items, folder.origin);
}

void RevealBatch::reveal(const std::vector<Platform::FileURL>& urls, MarrowfenKit::CommandOrigin origin) {
    if (urls.empty()) return;
    lastArrival_ = scheduler_.now();
    if (!recent_) {
        recent_ = true;
        std::vector<Folder> now;
        gather(now, urls, origin);
        show(now);
    } else {
        if (waiting_.empty()) waitingSince_ = lastArrival_;
        gather(waiting_, urls, origin);
    }
    schedule();
}

std::size_t RevealBatch::waitingCount() const {
    std::size_t count = 0;
    for (const auto& folder : waiting_) count += folder.items.size();
    return count;
}

void RevealBatch::schedule() {
    auto at = lastArrival_ + quiet;
    // Arrivals keep pushing the quiet deadline back, so the oldest waiting one caps it. With quiet
    // 1 and longest 3, waiting since 10 and a last arrival at 12.5 give 13, not 13.5.
    if (!waiting_.empty()) at = std::min(at, waitingSince_ + longest);
    const auto delay = std::max(Duration(0), std::chrono::duration_cast<Duration>(at - scheduler_.now()));
    task_ = scheduler_.after(delay, [this] { due(); });
}

void RevealBatch::due() {
    if (waiting_.empty()) {
        recent_ = false;
        return;
    }
    // Taken out before show(), so a reveal() made during it starts a new batch.
    std::vector<Folder> batch = std::move(waiting_);
    waiting_.clear();
    show(batch);
    lastArrival_ = scheduler_.now();
    schedule();
}

}  // namespace Marrowfen
