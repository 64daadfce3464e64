#include "Marrowfen/Desktop/Scheduler.h"

#include <QTimer>

#include <algorithm>

namespace Marrowfen {

namespace detail {
// What a handle and its timer share. The task runs only while `live`.
struct TimerState {
    std::function<void()> task;
    bool live = true;
    bool repeating = false;
    std::unique_ptr<QTimer> timer;  // QtScheduler only

    void stop() {
        live = false;
        if (timer) {
            timer->stop();
            // The timer may be the one firing right now: delete it later.
            timer.release()->deleteLater();
        }
        task = nullptr;
    }
};
}  // namespace detail

ScheduledTask::ScheduledTask(std::shared_ptr<detail::TimerState> state) : state_(std::move(state)) {}
ScheduledTask::ScheduledTask(ScheduledTask&& other) noexcept : state_(std::move(other.state_)) {}
ScheduledTask& ScheduledTask::operator=(ScheduledTask&& other) noexcept {
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}
ScheduledTask::~ScheduledTask() { cancel(); }

void ScheduledTask::cancel() {
    if (state_ && state_->live) state_->stop();
}

bool ScheduledTask::isPending() const { return state_ && state_->live; }

namespace {

// Runs the state's task once; a one-shot task is spent first, so the task may
// replace its own handle (and so destroy the state's owner) while it runs.
void fire(const std::shared_ptr<detail::TimerState>& state) {
    if (!state->live) return;
    std::function<void()> task = state->task;
    if (!state->repeating) state->stop();
    task();
}

std::shared_ptr<detail::TimerState> startQtTimer(Duration delay, std::function<void()> task, bool repeating) {
    auto state = std::make_shared<detail::TimerState>();
    state->task = std::move(task);
    state->repeating = repeating;
    state->timer = std::make_unique<QTimer>();
    state->timer->setTimerType(Qt::PreciseTimer);
    state->timer->setSingleShot(!repeating);
    state->timer->setInterval(std::chrono::milliseconds(std::max<Duration::rep>(0, delay.count())));
    std::weak_ptr<detail::TimerState> weak = state;
    QObject::connect(state->timer.get(), &QTimer::timeout, [weak] {
        if (auto strong = weak.lock()) fire(strong);
    });
    state->timer->start();
    return state;
}

}  // namespace

ScheduledTask QtScheduler::after(Duration delay, std::function<void()> task) {
    return ScheduledTask(startQtTimer(delay, std::move(task), false));
}

ScheduledTask QtScheduler::every(Duration interval, std::function<void()> task) {
    return ScheduledTask(startQtTimer(interval, std::move(task), true));
}

std::chrono::steady_clock::time_point QtScheduler::now() const { return std::chrono::steady_clock::now(); }

// --- ManualScheduler ----------------------------------------------------------

struct ManualScheduler::Entry {
    std::weak_ptr<detail::TimerState> state;
    std::chrono::steady_clock::time_point due;
    Duration interval{0};
    std::uint64_t sequence = 0;
};

ManualScheduler::ManualScheduler() : start_(std::chrono::steady_clock::time_point{}), now_(start_) {}
ManualScheduler::~ManualScheduler() = default;

ScheduledTask ManualScheduler::after(Duration delay, std::function<void()> task) {
    auto state = std::make_shared<detail::TimerState>();
    state->task = std::move(task);
    auto entry = std::make_shared<Entry>();
    entry->state = state;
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
        std::shared_ptr<Entry> entry = *next;
        now_ = entry->due;
        auto state = entry->state.lock();
        if (entry->interval.count() > 0) {
            entry->due += entry->interval;
            entry->sequence = sequence_++;
        } else {
            std::erase(entries_, entry);
        }
        if (state) fire(state);
    }
    now_ = target;
}

Duration ManualScheduler::elapsed() const { return std::chrono::duration_cast<Duration>(now_ - start_); }

int ManualScheduler::pendingCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
        auto state = e->state.lock();
        return state && state->live;
    }));
}

}  // namespace Marrowfen
