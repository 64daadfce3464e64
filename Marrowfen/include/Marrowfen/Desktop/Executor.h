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
// Work that throws ends nothing but itself: the job hands the failure to
// its `failed` step, when runThen() was given one, on the UI thread under
// the same conditions as `done` (which then does not run); without one the
// failure goes where its executor tells failures (reportFailuresTo: the
// application's notice line), or to standard error where nobody set that.
// Work that must report its own errors in its own words catches them and
// returns them as its result; this is the net under everything else.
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
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace Marrowfen {

class Executor {
public:
    // A job: runs off the UI thread, returns the continuation for the UI
    // thread (or nothing).
    using Job = std::function<std::function<void()>()>;
    // Tells the failure of a job that has no `failed` step of its own: the
    // text of what its work threw. Runs on the UI thread.
    using FailureReport = std::function<void(const std::string& what)>;

    virtual ~Executor() = default;

    // Runs `job` off the UI thread, then its continuation on the UI thread
    // while `receiver` still exists (a null receiver: the continuation is
    // dropped). Call from the UI thread. runThen() is the way to call it.
    virtual void submit(QObject* receiver, Job job) = 0;

    // Where failures go from now on, also those of jobs already submitted.
    // UI thread.
    void reportFailuresTo(FailureReport report) { *report_ = std::move(report); }
    // The report, shared with the jobs, which may outlive this executor.
    std::shared_ptr<const FailureReport> failureReport() const { return report_; }

private:
    std::shared_ptr<FailureReport> report_ = std::make_shared<FailureReport>();
};

// Why a job's work failed, as its `failed` step gets it.
class JobFailure {
public:
    JobFailure(std::string what, std::shared_ptr<const Executor::FailureReport> report)
        : what_(std::move(what)), report_(std::move(report)) {}

    // The text of what the work threw.
    const std::string& what() const { return what_; }
    // Tells the failure where its executor tells failures (standard error
    // where none was set). UI thread.
    void report() const;

private:
    std::string what_;
    std::shared_ptr<const Executor::FailureReport> report_;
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
// returned job was cancelled by then; `failed(const JobFailure&)` instead of
// `done` when the work threw. Call on the UI thread.
template <class Work, class Done, class Failed>
Cancellable runThen(Executor& executor, QObject* receiver, Work work, Done done, Failed failed) {
    constexpr bool takesJob = std::is_invocable_v<Work&, const Cancellable&>;
    Cancellable job;
    auto task = [job, work = std::move(work), done = std::move(done), failed = std::move(failed),
                 report = executor.failureReport()]() mutable -> std::function<void()> {
        if (job.isCancelled()) return nullptr;
        const auto call = [&]() -> decltype(auto) {
            if constexpr (takesJob) {
                return work(std::as_const(job));
            } else {
                return work();
            }
        };
        using Result = decltype(call());
        std::string what;
        try {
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
        } catch (const std::exception& error) {
            what = error.what();
        } catch (...) {
            // Boundary of a job: its work runs at the edge of an executor's
            // thread, which nothing may end. Nothing of the work is kept; the
            // failure goes to the job's `failed` step on the UI thread.
            what = "an unknown error";
        }
        return [job, failed = std::move(failed), failure = JobFailure(std::move(what), std::move(report))]() mutable {
            if (!job.isCancelled()) failed(std::as_const(failure));
        };
    };
    executor.submit(receiver, std::move(task));
    return job;
}

// The same, a failure told where the executor tells failures.
template <class Work, class Done>
Cancellable runThen(Executor& executor, QObject* receiver, Work work, Done done) {
    return runThen(executor, receiver, std::move(work), std::move(done),
                   [](const JobFailure& failure) { failure.report(); });
}

// Jobs on threads of its own; continuations go back to the UI thread through
// the receiver's guarded poster. Threads are started as jobs need them, up to
// `maxThreads` (jobs beyond wait, first come first served; one thread runs
// jobs in order), and end when idle for a while. A job stuck in the kernel
// (a read on a hung network mount) holds only its own thread: give an
// executor that reads the disk room to grow past one stuck job or two.
//
// stop() and the destructor drop the jobs not yet started and wait for the
// running ones: without end, or at most `endWait` when given (stopBy: until
// a given moment), after which jobs still running are left behind with their
// threads. Such a job holds only what it captured, which therefore must not
// refer to anything its owner destroys: it shares what it uses (a layer it
// calls through a shared pointer, state of its own), and its continuation
// goes to a poster whose receiver is gone.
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
    // The same, waiting for the running jobs no later than `deadline`
    // (whatever `endWait` says).
    void stopBy(std::chrono::steady_clock::time_point deadline);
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
