/*
 * Runs tasks once or repeatedly on Qt timers and gives the caller a ScheduledTask that controls
 * them. That handle is the lasting owner of the TimerState, as the timer's callback holds it only
 * weakly; dropping the handle therefore cancels the task. Timeouts pass through detail::fire(),
 * which checks that the state is still live.
 */
#include "Marrowfen/Desktop/Scheduler.h"

#include "Marrowfen/Desktop/ScheduledTaskState.h"

#include <QTimer>

#include <algorithm>

namespace Marrowfen {

namespace detail {

TimerState::TimerState() = default;
TimerState::~TimerState() = default;

void TimerState::stop() {
    live = false;
    if (timer) {
        timer->stop();
        // The timer may be the one firing right now: delete it later.
        timer.release()->deleteLater();
    }
    // Frees whatever the task captured, even if a handle keeps the state around.
    task = nullptr;
}

void fire(const std::shared_ptr<TimerState>& state) {
    if (!state->live) return;
    // Run a copy: stop() clears state->task, and a task may cancel its own handle while it runs.
    std::function<void()> task = state->task;
    // A one-shot is stopped before its task runs, so isPending() is already false inside it.
    if (!state->repeating) state->stop();
    task();
}

}  // namespace detail

ScheduledTask::ScheduledTask(std::shared_ptr<detail::TimerState> state) : state_(std::move(state)) {}
ScheduledTask::ScheduledTask(ScheduledTask&& other) noexcept : state_(std::move(other.state_)) {}
ScheduledTask& ScheduledTask::operator=(ScheduledTask&& other) noexcept {
    if (this != &other) {
        // The task held so far is cancelled, not left running without a handle.
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}
ScheduledTask::~ScheduledTask() {
    cancel();
}

void ScheduledTask::cancel() {
    if (state_ && state_->live) state_->stop();
}

bool ScheduledTask::isPending() const {
    return state_ && state_->live;
}

namespace {

std::shared_ptr<detail::TimerState> startQtTimer(Duration delay, std::function<void()> task, bool repeating) {
    auto state = std::make_shared<detail::TimerState>();
    state->task = std::move(task);
    state->repeating = repeating;
    state->timer = std::make_unique<QTimer>();
    state->timer->setTimerType(Qt::PreciseTimer);
    state->timer->setSingleShot(!repeating);
    // A negative delay becomes 0: -5 fires as soon as the event loop gets to it.
    state->timer->setInterval(std::chrono::milliseconds(std::max<Duration::rep>(0, delay.count())));
    std::weak_ptr<detail::TimerState> weak = state;
    QObject::connect(state->timer.get(), &QTimer::timeout, [weak] {
        // The locked pointer keeps the state alive through the call, even if the task destroys its
        // handle.
        if (auto strong = weak.lock()) detail::fire(strong);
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

std::chrono::steady_clock::time_point QtScheduler::now() const {
    return std::chrono::steady_clock::now();
}

}  // namespace Marrowfen
