/*
 * Queues jobs and runs them on the calling thread, oldest first, one by one or until none is left.
 */
#include "Marrowfen/doubles/ManualExecutor.h"

namespace Marrowfen {

void ManualExecutor::submit(QObject* context, Job job) {
    queue_.push_back({QPointer<QObject>(context), std::move(job)});
}

bool ManualExecutor::runOne() {
    if (queue_.empty()) return false;
    Queued next = std::move(queue_.front());
    // Removed before it runs: a job may submit more, which drain() then also runs and counts.
    queue_.pop_front();
    std::function<void()> continuation = next.job();
    // The work has run even if the context is gone; only the continuation is dropped.
    if (next.context && continuation) continuation();
    return true;
}

int ManualExecutor::drain() {
    int ran = 0;
    while (runOne()) ++ran;
    return ran;
}

}  // namespace Marrowfen
