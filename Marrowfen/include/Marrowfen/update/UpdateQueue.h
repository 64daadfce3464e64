#pragma once
// The one background thread for the updater's network requests (the feed
// probe and the feed read), one at a time in the order asked. Each job gets
// the queue's abandon flag for its transfer, and hands its result back to
// the UI thread through a context object: when that object is gone the
// result is dropped.
//
// At quit, stop() raises the flag, drops the jobs that have not started and
// joins the thread; a running transfer ends within about a second. The
// application calls it before main() returns, so no transfer is left when
// the exit handlers (the TLS library's clean-up) run. libcurl is loaded and
// set up (KindredKit::setUpHTTP) by the first submit, before the thread
// starts: an application that never goes on the network never loads it.

#include <QObject>
#include <QPointer>

#include "Platform/SerialQueue.h"

#include <atomic>
#include <functional>

namespace Marrowfen {

class UpdateQueue {
public:
    UpdateQueue();
    ~UpdateQueue();
    UpdateQueue(const UpdateQueue&) = delete;
    UpdateQueue& operator=(const UpdateQueue&) = delete;

    // Runs `work` on the thread, then `done` with its result on the thread
    // of `context` (the UI thread), unless the context is gone or the queue
    // stopped meanwhile. Nothing runs once stopped.
    template <typename Result>
    void submit(QObject* context, std::function<Result(const std::atomic<bool>& abandon)> work,
                std::function<void(Result)> done) {
        setUpNetwork();
        QPointer<QObject> target(context);
        jobs_.submit([this, target, work = std::move(work), done = std::move(done)] {
            Result result = work(abandon_);
            if (abandon_.load() || target.isNull()) return;
            QMetaObject::invokeMethod(
                target.data(), [done, result = std::move(result)]() mutable { done(std::move(result)); },
                Qt::QueuedConnection);
        });
    }

    // Abandons the running transfer, drops waiting jobs, joins the thread.
    // Idempotent.
    void stop();

private:
    static void setUpNetwork();

    std::atomic<bool> abandon_{false};
    Platform::SerialQueue jobs_;
};

}  // namespace Marrowfen
