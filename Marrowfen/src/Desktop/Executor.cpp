#include "Marrowfen/Desktop/Executor.h"

#include <QCoreApplication>
#include <QMetaObject>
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
    // The guard is made here, on the UI thread, and read only there again.
    QPointer<QObject> guard(context);
    pool_->threads.start([guard, job = std::move(job)]() mutable {
        std::function<void()> continuation = job();
        job = nullptr;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || !continuation) return;
        // Queued to the application object, which lives on the UI thread; the
        // context is checked there, where it can be destroyed.
        QMetaObject::invokeMethod(
            app,
            [guard, continuation = std::move(continuation)]() mutable {
                if (guard) continuation();
            },
            Qt::QueuedConnection);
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
