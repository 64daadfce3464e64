#pragma once
// What the size panel's view shows: one result per requested item, whether
// the current job still measures, and the running total. The panel
// (SizePanel) writes it, the view (SizeView) reads and observes it.

#include "Marrowfen/base/Observable.h"
#include "MarrowfenKit/FolderSize.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Marrowfen {

class SizePanel;

class SizeState {
public:
    // One result per requested item, in order; placeholders (all zero)
    // until measured.
    const std::vector<MarrowfenKit::SizeResult>& results() const { return results_.get(); }
    // True from show() until the current job has measured every item.
    bool working() const { return working_.get(); }
    // The sum of the results' bytes on disk.
    std::int64_t totalAllocated() const { return total_; }

    Subscription observeResults(std::function<void(const std::vector<MarrowfenKit::SizeResult>&)> observer) {
        return results_.observe(std::move(observer));
    }
    Subscription observeWorking(std::function<void(const bool&)> observer) {
        return working_.observe(std::move(observer));
    }

private:
    friend class SizePanel;
    void replace(std::vector<MarrowfenKit::SizeResult> results);
    void store(std::size_t index, MarrowfenKit::SizeResult result);
    void setWorking(bool working) { working_.set(working); }

    Observable<std::vector<MarrowfenKit::SizeResult>> results_;
    Observable<bool> working_{false};
    std::int64_t total_ = 0;
};

}  // namespace Marrowfen
