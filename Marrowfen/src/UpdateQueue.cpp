#include "Marrowfen/UpdateQueue.h"

#include "KindredKit/KindredHTTP.h"

namespace Marrowfen {

UpdateQueue::UpdateQueue() {
    // Exit handlers run in reverse order of registration: setting libcurl
    // (and TLS) up before this queue exists makes their clean-up run after
    // the queue's thread is joined.
    KindredKit::setUpHTTP();
}

UpdateQueue::~UpdateQueue() {
    stop();
}

UpdateQueue& UpdateQueue::shared() {
    static UpdateQueue queue;
    return queue;
}

void UpdateQueue::stop() {
    abandon_.store(true);
    jobs_.stop();
}

}  // namespace Marrowfen
