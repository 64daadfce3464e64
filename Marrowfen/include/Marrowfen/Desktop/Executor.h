#pragma once
// The one way to run work off the UI thread and go on with its result on the
// UI thread.
//
//     Cancellable job = runThen(executor, receiver,
//                               [] { return measure(); },
//                               [](Result r) { show(r); });
//
// `work` runs on one of the executor's threads; `done(result)` runs
// afterwards on the UI thread, but only while `receiver` (a QObject living
// on the UI thread) still exists and the job has not been cancelled: a
// result whose receiver is gone, or whose job was cancelled, is dropped.
// Work that takes a `const Cancellable&` is handed its job, to stop early
// when cancelled (`job.test()` is a stop test to pass on); a job cancelled
// before its work started skips the work.
//
// The executors:
// - ThreadExecutor: jobs on threads of its own, started as jobs need them
//   (the application's reading executor, the file-work queue's workers, the
//   update queue's one thread). Results go back through the guarded poster.
// - FileWork (work/FileWork.h): the one serial queue for changes to the
//   user's files, an executor over a ThreadExecutor.
// - ManualExecutor (Marrowfen/doubles/ManualExecutor.h), for tests: queues
//   jobs until a test drains them, on the calling thread.
//
// Nothing else in the application starts a thread, except the command
// receiver's socket loop.

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace Marrowfen {

class Executor {
public:
    // A job: runs off the UI thread, returns the continuation for the UI
    // thread (or nothing).
    using Job = std::function<std::function<void()>()>;

    virtual ~Executor() = default;

    // Runs `job` off the UI thread, then its continuation on the UI thread
    // while `receiver` still exists (a null receiver: the continuation is
    // dropped). Call from the UI thread. runThen() is the way to call it.
    virtual void submit(QObject* receiver, Job job) = 0;
};

// The handle of a job started by runThen(): cancelling it drops the job's
// result and raises the stop flag its work may read. Copies share the flag;
// a default-made handle belongs to no job and cancels nothing that runs.
class Cancellable {
public:
    Cancellable() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

    // Any thread. Idempotent.
    void cancel() const { flag_->store(true); }
    // Any thread.
    bool isCancelled() const { return flag_->load(); }
    // A stop test for the work to pass on (it holds the flag, not the job).
    std::function<bool()> test() const {
        return [flag = flag_] { return flag->load(); };
    }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

// `work()` (or `work(job)`) off the UI thread, then `done(result)` (or
// `done()` for void work) on the UI thread, unless `receiver` is gone or the
// returned job was cancelled by then. Call on the UI thread.
template <class Work, class Done>
Cancellable runThen(Executor& executor, QObject* receiver, Work work, Done done) {
    constexpr bool takesJob = std::is_invocable_v<Work&, const Cancellable&>;
    Cancellable job;
    executor.submit(receiver, [job, work = std::move(work), done = std::move(done)]() mutable -> std::function<void()> {
        if (job.isCancelled()) return nullptr;
        const auto call = [&]() -> decltype(auto) {
            if constexpr (takesJob) {
                return work(std::as_const(job));
            } else {
                return work();
            }
        };
        using Result = decltype(call());
        if constexpr (std::is_void_v<Result>) {
            call();
            return [job, done = std::move(done)]() mutable {
                if (!job.isCancelled()) done();
            };
        } else {
            auto result = std::make_shared<std::decay_t<Result>>(call());
            return [job, done = std::move(done), result]() mutable {
                if (!job.isCancelled()) done(std::move(*result));
            };
        }
    });
    return job;
}

// Jobs on threads of its own; continuations go back to the UI thread through
// the receiver's guarded poster. Threads are started as jobs need them, up to
// `maxThreads` (jobs beyond wait, first come first served; one thread runs
// jobs in order), and end when idle for a while. A job stuck in the kernel
// (a read on a hung network mount) holds only its own thread: give an
// executor that reads the disk room to grow past one stuck job or two.
//
// stop() and the destructor drop the jobs not yet started and wait for the
// running ones: without end, or at most `endWait` when given, after which
// jobs still running are left behind with their threads (they hold only what
// they captured and a poster whose receiver is gone).
class ThreadExecutor final : public Executor {
public:
    explicit ThreadExecutor(int maxThreads = 4, std::optional<std::chrono::milliseconds> endWait = std::nullopt);
    // stop().
    ~ThreadExecutor() override;
    ThreadExecutor(const ThreadExecutor&) = delete;
    ThreadExecutor& operator=(const ThreadExecutor&) = delete;

    // Dropped once stopped.
    void submit(QObject* receiver, Job job) override;
    // Drops the jobs that have not started and waits for the running ones as
    // described above; later submits are dropped. Idempotent. UI thread.
    void stop();
    // Blocks until every submitted job's work has finished (not their
    // continuations). For tests.
    void waitForIdle();
    // Jobs whose work runs now. For tests.
    int runningJobs() const;

private:
    struct Pool;
    std::unique_ptr<Pool> pool_;
    std::optional<std::chrono::milliseconds> endWait_;
    bool stopped_ = false;
};

}  // namespace Marrowfen
