#include "Platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

TEST(SerialQueue, RunsJobsInOrderAndSurvivesAJobThatThrows) {
    std::vector<int> ran;  // touched only by the queue's thread until the end
    std::promise<void> finished;
    Platform::SerialQueue queue;
    queue.submit([&] { ran.push_back(1); });
    queue.submit([] { throw std::runtime_error("refused"); });
    queue.submit([&] { ran.push_back(2); });
    queue.submit([&] { finished.set_value(); });
    ASSERT_EQ(finished.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// Calls `action` when the last copy of it is destroyed.
struct OnDestruction {
    explicit OnDestruction(std::function<void()> action) : guard(nullptr, [action](void*) { action(); }) {}
    std::shared_ptr<void> guard;
};

TEST(SerialQueue, StopWaitsForTheRunningJobAndDropsTheRest) {
    std::promise<void> started;
    std::promise<void> release;
    bool runningJobEnded = false;
    bool laterJobRan = false;

    Platform::SerialQueue queue;
    queue.submit([&, released = release.get_future().share()] {
        started.set_value();
        runningJobEnded = released.wait_for(10s) == std::future_status::ready;
    });
    // The running job may end only once this one has been dropped, so stop()
    // must both drop it and wait.
    OnDestruction releasesTheRunningJob([&] { release.set_value(); });
    queue.submit([&, held = std::move(releasesTheRunningJob)] { laterJobRan = true; });
    ASSERT_EQ(started.get_future().wait_for(10s), std::future_status::ready);

    queue.stop();
    EXPECT_TRUE(runningJobEnded);
    EXPECT_FALSE(laterJobRan);

    queue.submit([&] { laterJobRan = true; });  // ignored once stopped
    queue.stop();
    EXPECT_FALSE(laterJobRan);
}
