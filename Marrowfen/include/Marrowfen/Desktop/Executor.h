#pragma once
// Work off the UI thread, with its result handed back to the UI thread.
//
//     executor.run(context, [] { return measure(); },
//                  [](Result r) { show(r); });
//
// `work` runs on a worker thread; `done` runs afterwards on the UI thread,
// but only while `context` (a QObject living on the UI thread) still exists:
// when the context is destroyed first, the result is dropped. Jobs may run
// at the same time; the serial queue for changes to the user's files is
// FileWork, built on this.
//
// ThreadExecutor is the application's (a thread pool); the tests' ManualExecutor
// (Marrowfen/doubles/ManualExecutor.h) queues jobs until a test drains them,
// on the calling thread.

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace Marrowfen {

class Executor {
public:
    // A job: runs on the worker, returns the continuation for the UI thread.
    using Job = std::function<std::function<void()>()>;

    virtual ~Executor() = default;

    // Runs `job` off the UI thread, then its continuation on the UI thread
    // when `context` still exists (a null context: the continuation is
    // dropped). Call from the UI thread.
    virtual void submit(QObject* context, Job job) = 0;

    // `work()` off the UI thread, then `done(result)` on the UI thread.
    template <class Work, class Done>
    void run(QObject* context, Work work, Done done) {
        using Result = std::invoke_result_t<Work&>;
        if constexpr (std::is_void_v<Result>) {
            submit(context, [work = std::move(work), done = std::move(done)]() mutable -> std::function<void()> {
                work();
                return [done = std::move(done)]() mutable { done(); };
            });
        } else {
            submit(context, [work = std::move(work), done = std::move(done)]() mutable -> std::function<void()> {
                auto result = std::make_shared<Result>(work());
                return [done = std::move(done), result]() mutable { done(std::move(*result)); };
            });
        }
    }
};

// Jobs on a thread pool of its own; continuations queued to the UI thread's
// event loop. The destructor waits for running jobs (their continuations are
// then dropped): without end, or at most `endWait` when given, after which
// jobs still running (a read stuck on a hung mount) are left behind with
// their threads.
class ThreadExecutor final : public Executor {
public:
    explicit ThreadExecutor(int maxThreads = 4, std::optional<std::chrono::milliseconds> endWait = std::nullopt);
    ~ThreadExecutor() override;
    void submit(QObject* context, Job job) override;
    // Blocks until every submitted job's work has finished (not their
    // continuations). For quitting and for tests.
    void waitForIdle();

private:
    struct Pool;
    std::unique_ptr<Pool> pool_;
    std::optional<std::chrono::milliseconds> endWait_;
};

}  // namespace Marrowfen
