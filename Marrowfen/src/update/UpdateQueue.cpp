#include "Marrowfen/update/UpdateQueue.h"

#include "KindredKit/KindredHTTP.h"

namespace Marrowfen {

UpdateQueue::UpdateQueue() = default;

void UpdateQueue::setUpNetwork() {
    try {
        KindredKit::setUpHTTP();
    } catch (const KindredKit::TransportError&) {
        // Without libcurl each transfer fails and reports it.
    }
}

UpdateQueue::~UpdateQueue() {
    stop();
}

void UpdateQueue::stop() {
    abandon_->store(true);
    jobs_.stop();
}

}  // namespace Marrowfen
