#pragma once
// What a ScheduledTask handle shares with the scheduler that runs its task,
// for the forms of Scheduler: QtScheduler here, and the tests' clock
// (Marrowfen/doubles/ManualScheduler.h).

#include "Marrowfen/Desktop/Scheduler.h"

#include <functional>
#include <memory>

class QTimer;

namespace Marrowfen::detail {

// The task runs only while `live`.
struct TimerState {
    TimerState();
    ~TimerState();
    TimerState(const TimerState&) = delete;
    TimerState& operator=(const TimerState&) = delete;

    std::function<void()> task;
    bool live = true;
    bool repeating = false;
    std::unique_ptr<QTimer> timer;  // QtScheduler only

    // No more runs; the timer, if any, stops.
    void stop();
};

// Runs the state's task once; a one-shot task is spent first, so the task may
// replace its own handle (and so destroy the state's owner) while it runs.
void fire(const std::shared_ptr<TimerState>& state);

}  // namespace Marrowfen::detail
