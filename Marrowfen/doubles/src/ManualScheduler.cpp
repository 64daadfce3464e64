/*
 * Keeps a clock that moves only in advance(), which fires the due tasks on the calling thread in
 * order of time. after() and every() list an entry and return the task's handle; the entry refers
 * to the task's state weakly, so the list does not keep a task alive that its holder has let go.
 */
#include "Marrowfen/doubles/ManualScheduler.h"

#include "Marrowfen/Desktop/ScheduledTaskState.h"

#include <algorithm>

namespace Marrowfen {

struct ManualScheduler::Entry {
    std::weak_ptr<detail::TimerState> state;
    std::chrono::steady_clock::time_point due;
    // Zero marks a one-shot task.
    Duration interval{0};
    // Orders tasks due at the same moment: the lower number fires first.
    std::uint64_t sequence = 0;
};

ManualScheduler::ManualScheduler() : start_(std::chrono::steady_clock::time_point{}), now_(start_) {}
ManualScheduler::~ManualScheduler() = default;

ScheduledTask ManualScheduler::after(Duration delay, std::function<void()> task) {
    auto state = std::make_shared<detail::TimerState>();
    state->task = std::move(task);
    auto entry = std::make_shared<Entry>();
    entry->state = state;
    // A negative delay counts as zero, yet even then the task waits for the next advance().
    entry->due = now_ + std::max(delay, Duration(0));
    entry->sequence = sequence_++;
    entries_.push_back(std::move(entry));
    return ScheduledTask(std::move(state));
}

ScheduledTask ManualScheduler::every(Duration interval, std::function<void()> task) {
    auto state = std::make_shared<detail::TimerState>();
    state->task = std::move(task);
    state->repeating = true;
    auto entry = std::make_shared<Entry>();
    entry->state = state;
    // At least one tick, because advance() would take zero for a one-shot.
    entry->interval = std::max(interval, Duration(1));
    entry->due = now_ + entry->interval;
    entry->sequence = sequence_++;
    entries_.push_back(std::move(entry));
    return ScheduledTask(std::move(state));
}

void ManualScheduler::advance(Duration by) {
    const auto target = now_ + by;
    for (;;) {
        // Forget tasks that can no longer run.
        std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) {
            auto state = e->state.lock();
            return !state || !state->live;
        });
        auto next = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
        });
        if (next == entries_.end() || (*next)->due > target) break;
        // A copy, not a reference into the list, because the erase below compares with it while
        // removing it.
        std::shared_ptr<Entry> entry = *next;
        // The clock stands at the due time while the task runs: a task fired at 5 that schedules
        // another after 10 gets 15, whatever the target.
        now_ = entry->due;
        // Held through the call, so a task that lets go of its own handle does not destroy the
        // state it runs from.
        auto state = entry->state.lock();
        if (entry->interval.count() > 0) {
            entry->due += entry->interval;
            // Rescheduled before firing, with a fresh number that puts it behind tasks already
            // listed for the same moment. With an interval of 10 from 0, advance(25) fires at 10
            // and 20 and leaves it due at 30.
            entry->sequence = sequence_++;
        } else {
            std::erase(entries_, entry);
        }
        if (state) detail::fire(state);
    }
    now_ = target;
}

Duration ManualScheduler::elapsed() const {
    return std::chrono::duration_cast<Duration>(now_ - start_);
}

int ManualScheduler::pendingCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
        auto state = e->state.lock();
        // Tasks that are no longer live may stay listed until the next advance(), so the list's
        // size would count too many.
        return state && state->live;
    }));
}

}  // namespace Marrowfen
