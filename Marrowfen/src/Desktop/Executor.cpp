#include "Marrowfen/Desktop/Executor.h"

#include "Plinthwork/GuardedPoster.h"

#include <QThreadPool>

namespace Marrowfen {

struct ThreadExecutor::Pool {
    QThreadPool threads;
};

ThreadExecutor::ThreadExecutor(int maxThreads) : pool_(std::make_unique<Pool>()) {
    pool_->threads.setMaxThreadCount(maxThreads);
}

ThreadExecutor::~ThreadExecutor() { pool_->threads.waitForDone(); }

void ThreadExecutor::submit(QObject* context, Job job) {
    // Made here, on the UI thread; the context's lifetime is checked there
    // again when the continuation is about to run.
    Plinthwork::GuardedPoster poster(context);
    pool_->threads.start([poster, job = std::move(job)]() mutable {
        std::function<void()> continuation = job();
        job = nullptr;
        poster.post(std::move(continuation));
    });
}

void ThreadExecutor::waitForIdle() { pool_->threads.waitForDone(); }

void ManualExecutor::submit(QObject* context, Job job) {
    queue_.push_back({QPointer<QObject>(context), std::move(job)});
}

bool ManualExecutor::runOne() {
    if (queue_.empty()) return false;
    Queued next = std::move(queue_.front());
    queue_.pop_front();
    std::function<void()> continuation = next.job();
    if (next.context && continuation) continuation();
    return true;
}

int ManualExecutor::drain() {
    int ran = 0;
    while (runOne()) ++ran;
    return ran;
}

}  // namespace Marrowfen
