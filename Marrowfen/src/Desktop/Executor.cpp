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

}  // namespace Marrowfen
