#pragma once
// The one background thread for the updater's network requests (the feed
// probe and the feed read), one at a time in the order asked: a
// ThreadExecutor of one thread, used through runThen(). Each job gets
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

#include "Marrowfen/Desktop/Executor.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Marrowfen {

class UpdateQueue {
public:
    UpdateQueue();
    ~UpdateQueue();
    UpdateQueue(const UpdateQueue&) = delete;
    UpdateQueue& operator=(const UpdateQueue&) = delete;

    // Runs `work` on the thread, then `done` with its result on the thread
    // of `context` (the UI thread), unless the context is gone by the time
    // `done` would run there or the queue stopped meanwhile. Nothing runs
    // once stopped. Call on the UI thread.
    template <typename Result>
    void submit(QObject* context, std::function<Result(const std::atomic<bool>& abandon)> work,
                std::function<void(Result)> done) {
        setUpNetwork();
        runThen(
            jobs_, context, [abandon = abandon_, work = std::move(work)] { return work(*abandon); },
            [abandon = abandon_, done = std::move(done)](Result result) {
                if (!abandon->load()) done(std::move(result));
            });
    }

    // Abandons the running transfer, drops waiting jobs, joins the thread.
    // Idempotent.
    void stop();

private:
    static void setUpNetwork();

    // Shared with the jobs and their continuations, which may outlive the
    // queue in the UI thread's event queue.
    std::shared_ptr<std::atomic<bool>> abandon_ = std::make_shared<std::atomic<bool>>(false);
    ThreadExecutor jobs_{1};
};

}  // namespace Marrowfen
