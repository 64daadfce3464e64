#pragma once
// Timers on the UI thread, on a monotonic clock.
//
// after() runs a task once after a delay, every() runs it repeatedly; both
// hand back a ScheduledTask, the cancel handle. A task runs on the UI thread
// only while its handle lives and was not cancelled: destroying the handle
// cancels it, so an object that keeps the handles of its own timers is never
// called after it is gone.
//
// QtScheduler is the application's (QTimer); ManualScheduler
// (Marrowfen/doubles/ManualScheduler.h) is the tests' clock: nothing runs
// until advance() moves time forward.

#include <chrono>
#include <functional>
#include <memory>

namespace Marrowfen {

using Duration = std::chrono::milliseconds;

namespace detail {
struct TimerState;
}

// The handle of one scheduled task. Move-only; empty when default-made.
class [[nodiscard]] ScheduledTask {
public:
    ScheduledTask() = default;
    explicit ScheduledTask(std::shared_ptr<detail::TimerState> state);
    ScheduledTask(ScheduledTask&&) noexcept;
    ScheduledTask& operator=(ScheduledTask&&) noexcept;
    ScheduledTask(const ScheduledTask&) = delete;
    ScheduledTask& operator=(const ScheduledTask&) = delete;
    ~ScheduledTask();

    // The task will not run (again). Harmless when it already ran.
    void cancel();
    // Whether the task can still run: scheduled, not cancelled, and (for a
    // one-shot task) not yet run.
    bool isPending() const;
    // Whether the handle holds a task at all, run or not.
    explicit operator bool() const { return static_cast<bool>(state_); }

private:
    std::shared_ptr<detail::TimerState> state_;
};

class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Runs `task` once, `delay` from now.
    virtual ScheduledTask after(Duration delay, std::function<void()> task) = 0;
    // Runs `task` every `interval`, the first time `interval` from now.
    virtual ScheduledTask every(Duration interval, std::function<void()> task) = 0;
    // The monotonic clock's time.
    virtual std::chrono::steady_clock::time_point now() const = 0;
};

// QTimer on the calling (UI) thread's event loop, precise timing.
class QtScheduler final : public Scheduler {
public:
    ScheduledTask after(Duration delay, std::function<void()> task) override;
    ScheduledTask every(Duration interval, std::function<void()> task) override;
    std::chrono::steady_clock::time_point now() const override;
};

}  // namespace Marrowfen
