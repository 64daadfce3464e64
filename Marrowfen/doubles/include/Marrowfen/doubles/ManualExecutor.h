#pragma once
// An executor for tests: jobs wait until the test runs them.

#include "Marrowfen/Desktop/Executor.h"

#include <QPointer>

#include <deque>

namespace Marrowfen {

// Holds jobs until drain(): each runs, work and continuation, on the calling
// thread, in the order submitted.
class ManualExecutor final : public Executor {
public:
    void submit(QObject* context, Job job) override;

    // Runs every queued job, also those queued while draining; returns how
    // many ran.
    int drain();
    // Runs the oldest queued job only; false when none was queued.
    bool runOne();
    int queuedCount() const { return static_cast<int>(queue_.size()); }

private:
    struct Queued {
        QPointer<QObject> context;
        Job job;
    };
    std::deque<Queued> queue_;
};

}  // namespace Marrowfen
