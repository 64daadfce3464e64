#pragma once
// A scheduler for tests: a clock the test advances.

#include "Marrowfen/Desktop/Scheduler.h"

#include <cstdint>
#include <vector>

namespace Marrowfen {

// A clock that moves only when told. Tasks due at the same time run in the
// order they were scheduled.
class ManualScheduler final : public Scheduler {
public:
    ManualScheduler();
    ~ManualScheduler() override;

    ScheduledTask after(Duration delay, std::function<void()> task) override;
    ScheduledTask every(Duration interval, std::function<void()> task) override;
    std::chrono::steady_clock::time_point now() const override { return now_; }

    // Moves the clock forward by `by`, running every task that falls due on
    // the way, each at its own time (a task scheduled by a running task runs
    // too when it falls due within the step).
    void advance(Duration by);
    // How long since this scheduler was made.
    Duration elapsed() const;
    // Tasks that can still run.
    int pendingCount() const;

private:
    struct Entry;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point now_;
    std::uint64_t sequence_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace Marrowfen
