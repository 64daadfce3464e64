#include "Marrowfen/Desktop/Executor.h"

#include "Plinthwork/GuardedPoster.h"

#include <QThreadPool>

namespace Marrowfen {

struct ThreadExecutor::Pool {
    QThreadPool threads;
};

ThreadExecutor::ThreadExecutor(int maxThreads, std::optional<std::chrono::milliseconds> endWait)
    : pool_(std::make_unique<Pool>()), endWait_(endWait) {
    pool_->threads.setMaxThreadCount(maxThreads);
}

ThreadExecutor::~ThreadExecutor() {
    if (!endWait_) {
        pool_->threads.waitForDone();
    } else if (!pool_->threads.waitForDone(static_cast<int>(endWait_->count()))) {
        // The jobs still running hold only what they captured and a guarded
        // poster whose receiver is gone; the pool stays behind for them.
        (void)pool_.release();
    }
}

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

void ThreadExecutor::waitForIdle() {
    pool_->threads.waitForDone();
}

}  // namespace Marrowfen
