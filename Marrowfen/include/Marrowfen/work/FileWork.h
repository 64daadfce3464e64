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
// them (an alert, the notice line, the rename window's message). What a job
// does not catch is runThen()'s to report (Executor.h), and the queue goes
// on with the next job.

#include "Marrowfen/Desktop/Executor.h"
#include "Marrowfen/base/Observable.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>

namespace Marrowfen {

// An executor: runThen(fileWork, receiver, work, done) queues a job.
class FileWork final : public Executor {
public:
    // The jobs' work runs on `executor`'s threads, one job at a time.
    explicit FileWork(Executor& executor);
    ~FileWork() override;
    FileWork(const FileWork&) = delete;
    FileWork& operator=(const FileWork&) = delete;

    // Queues `job`; its continuation runs on the UI thread while `receiver`
    // exists (null: dropped). Call on the UI thread.
    void submit(QObject* receiver, Job job) override;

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
