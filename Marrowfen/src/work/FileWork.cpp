#include "Marrowfen/work/FileWork.h"

#include <condition_variable>
#include <mutex>

namespace Marrowfen {

struct FileWork::State {
    struct Queued {
        QPointer<QObject> context;
        Job job;
    };
    // UI thread only.
    std::deque<Queued> queue;  // waiting behind the running job
    bool busy = false;         // a job was handed to the executor and has not come back
    bool closed = false;

    // Shared with the worker.
    std::mutex mutex;
    std::condition_variable idle;
    bool stopped = false;  // no job may start its work any more
    bool working = false;  // a job's work is running now
};

FileWork::FileWork(Executor& executor)
    : executor_(executor), state_(std::make_shared<State>()), guard_(std::make_unique<QObject>()) {}

FileWork::~FileWork() {
    // A job in flight finishes its work; its result is dropped with the guard.
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
}

void FileWork::submit(QObject* context, Job job) {
    if (state_->closed) return;
    state_->queue.push_back({QPointer<QObject>(context), std::move(job)});
    running.set(true);
    if (!state_->busy) startNext();
}

int FileWork::queuedCount() const {
    return static_cast<int>(state_->queue.size());
}

void FileWork::startNext() {
    State& state = *state_;
    if (state.closed || state.queue.empty()) {
        state.busy = false;
        running.set(false);
        return;
    }
    State::Queued next = std::move(state.queue.front());
    state.queue.pop_front();
    state.busy = true;
    executor_.submit(guard_.get(), [this, shared = state_, next = std::move(next)]() mutable -> std::function<void()> {
        // Off the UI thread: only the mutex-guarded flags are touched here.
        {
            std::lock_guard lock(shared->mutex);
            if (shared->stopped) return nullptr;
            shared->working = true;
        }
        std::function<void()> continuation = next.job();
        next.job = nullptr;
        {
            std::lock_guard lock(shared->mutex);
            shared->working = false;
        }
        shared->idle.notify_all();
        // On the UI thread, and only while the guard (so this queue) lives. A
        // result that arrives after shutDown() is dropped, even when its work
        // had finished just before.
        return [this, shared, context = next.context, continuation = std::move(continuation)]() mutable {
            if (shared->closed) return;
            if (context && continuation) continuation();
            startNext();
        };
    });
}

int FileWork::shutDown() {
    const int dropped = state_->closed ? 0 : static_cast<int>(state_->queue.size());
    state_->closed = true;
    state_->queue.clear();
    std::unique_lock lock(state_->mutex);
    state_->stopped = true;
    state_->idle.wait(lock, [&] { return !state_->working; });
    return dropped;
}

}  // namespace Marrowfen
