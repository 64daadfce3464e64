#pragma once
// The one serial queue for every change to the user's files: the actions'
// moves, copies, archives, new files and unblocks, the rename window's
// Rename, every undo.
//
// Jobs run off the UI thread in the order they were asked for, never two at
// once; each job's result comes back to the UI thread (while its context
// exists) before the next job starts. `running` is true from the first
// queued job until the queue is empty again, so windows can disable what
// would wait behind a job. Quitting (shutDown) waits for the running job and
// drops the queued ones.
//
// The queue never throws, and nothing here catches: a job catches its own
// failures and hands them to its continuation as its result, which reports
// them (an alert, the notice line, the rename window's message).

#include "Marrowfen/base/Observable.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <type_traits>

namespace Marrowfen {

class Executor;

class FileWork {
public:
    // A job: runs off the UI thread, returns the continuation for the UI thread.
    using Job = std::function<std::function<void()>()>;

    explicit FileWork(Executor& executor);
    ~FileWork();
    FileWork(const FileWork&) = delete;
    FileWork& operator=(const FileWork&) = delete;

    // Queues `job`; its continuation runs on the UI thread while `context`
    // exists (null: dropped). Call on the UI thread.
    void enqueue(QObject* context, Job job);

    // `work()` off the UI thread, then `done(result)` on the UI thread.
    template <class Work, class Done>
    void enqueue(QObject* context, Work work, Done done) {
        using Result = std::invoke_result_t<Work&>;
        if constexpr (std::is_void_v<Result>) {
            enqueue(context, Job([work = std::move(work), done = std::move(done)]() mutable -> std::function<void()> {
                        work();
                        return [done = std::move(done)]() mutable { done(); };
                    }));
        } else {
            enqueue(context, Job([work = std::move(work), done = std::move(done)]() mutable -> std::function<void()> {
                        auto result = std::make_shared<Result>(work());
                        return [done = std::move(done), result]() mutable { done(std::move(*result)); };
                    }));
        }
    }

    // A job is running or waiting.
    Observable<bool> running{false};
    // Jobs waiting behind the running one.
    int queuedCount() const;

    // For quitting: drops the waiting jobs and blocks until the running
    // job's work has finished (its continuation is dropped). Later enqueues
    // are dropped. Returns how many waiting jobs were dropped, so that the
    // quit can say so.
    int shutDown();

private:
    struct State;
    void startNext();
    Executor& executor_;
    std::shared_ptr<State> state_;
    std::unique_ptr<QObject> guard_;  // receives the executor's results while this queue lives
};

}  // namespace Marrowfen
