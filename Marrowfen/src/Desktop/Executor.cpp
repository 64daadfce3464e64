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

}  // namespace Marrowfen
