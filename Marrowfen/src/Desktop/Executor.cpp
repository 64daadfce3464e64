#include "Marrowfen/Desktop/Executor.h"

#include "Plinthwork/GuardedPoster.h"

#include <QThreadPool>

#include <algorithm>
#include <cstdio>

namespace Marrowfen {

struct ThreadExecutor::Pool {
    QThreadPool threads;
    std::atomic<int> running{0};
};

void JobFailure::report() const {
    if (report_ && *report_) return (*report_)(what_);
    std::fprintf(stderr, "marrowfen: %s\n", what_.c_str());
}

ThreadExecutor::ThreadExecutor(int maxThreads, std::optional<std::chrono::milliseconds> endWait)
    : pool_(std::make_unique<Pool>()), endWait_(endWait) {
    pool_->threads.setMaxThreadCount(maxThreads);
}

ThreadExecutor::~ThreadExecutor() {
    stop();
}

void ThreadExecutor::stop() {
    if (endWait_) return stopBy(std::chrono::steady_clock::now() + *endWait_);
    if (stopped_) return;
    stopped_ = true;
    pool_->threads.clear();
    pool_->threads.waitForDone();
}

void ThreadExecutor::stopBy(std::chrono::steady_clock::time_point deadline) {
    if (stopped_) return;
    stopped_ = true;
    pool_->threads.clear();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (!pool_->threads.waitForDone(static_cast<int>(std::max<decltype(left)>(left, 0)))) {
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
        std::function<void()> continuation;
        try {
            continuation = job();
        } catch (...) {
            // Boundary of a worker thread, which nothing may end. runThen()'s
            // jobs hand their own failures on; another job that throws is
            // dropped with its continuation, and standard error says so.
            std::fputs("marrowfen: a background job failed\n", stderr);
        }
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
