#include "Marrowfen/Desktop/Executor.h"

#include "Plinthwork/GuardedPoster.h"

#include <QThreadPool>

namespace Marrowfen {

struct ThreadExecutor::Pool {
    QThreadPool threads;
    std::atomic<int> running{0};
};

ThreadExecutor::ThreadExecutor(int maxThreads, std::optional<std::chrono::milliseconds> endWait)
    : pool_(std::make_unique<Pool>()), endWait_(endWait) {
    pool_->threads.setMaxThreadCount(maxThreads);
}

ThreadExecutor::~ThreadExecutor() {
    stop();
}

void ThreadExecutor::stop() {
    if (stopped_) return;
    stopped_ = true;
    pool_->threads.clear();
    if (!endWait_) {
        pool_->threads.waitForDone();
    } else if (!pool_->threads.waitForDone(static_cast<int>(endWait_->count()))) {
        // The jobs still running hold only what they captured and a guarded
        // poster whose receiver is gone; the pool stays behind for them.
        (void)pool_.release();
    }
}

void ThreadExecutor::submit(QObject* receiver, Job job) {
    if (stopped_) return;
    // Made here, on the UI thread; the receiver's lifetime is checked there
    // again when the continuation is about to run.
    Plinthwork::GuardedPoster poster(receiver);
    Pool& pool = *pool_;
    pool.threads.start([&pool, poster, job = std::move(job)]() mutable {
        ++pool.running;
        std::function<void()> continuation = job();
        job = nullptr;
        if (continuation) poster.post(std::move(continuation));
        --pool.running;
    });
}

void ThreadExecutor::waitForIdle() {
    if (pool_) pool_->threads.waitForDone();
}

int ThreadExecutor::runningJobs() const {
    return pool_ ? pool_->running.load() : 0;
}

}  // namespace Marrowfen
