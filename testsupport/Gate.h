#pragma once
// Holds work on another thread until the test lets it go.
//
//     TestSupport::Gate gate;
//     worker: gate.pass();          // waits while the gate is shut
//     test:   gate.waitForArrivals(1); ... gate.open();
//
// pass() blocks while the gate is shut and counts the threads that arrived.
// The test's waits are bounded by a generous fail-safe so a broken test
// ends instead of hanging; they report whether the awaited state came.
// Nothing here measures time.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace TestSupport {

class Gate {
public:
    // The longest any wait of a test lasts before it gives up.
    static constexpr std::chrono::seconds failSafe{60};

    // Worker side: waits until the gate is open (or the fail-safe ran out,
    // so a test that failed before opening still ends).
    void pass() {
        std::unique_lock guard(lock_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait_for(guard, failSafe, [&] { return open_; });
        ++passed_;
        changed_.notify_all();
    }
    void open() {
        std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    // Test side: true once `count` threads have reached the gate.
    bool waitForArrivals(int count) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, failSafe, [&] { return arrived_ >= count; });
    }
    // Test side: true once `count` threads have gone through.
    bool waitForPassed(int count) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, failSafe, [&] { return passed_ >= count; });
    }
    int arrived() const {
        std::lock_guard guard(lock_);
        return arrived_;
    }
    int passed() const {
        std::lock_guard guard(lock_);
        return passed_;
    }
    bool isOpen() const {
        std::lock_guard guard(lock_);
        return open_;
    }

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
    int arrived_ = 0;
    int passed_ = 0;
};

// A one-shot signal from a worker to the test: set() once, waitSet() on the
// test's side (bounded by the same fail-safe). A gate that the worker opens
// and the test passes.
class Signal {
public:
    void set() { gate_.open(); }
    bool waitSet() {
        gate_.pass();
        return gate_.isOpen();
    }
    bool isSet() const { return gate_.isOpen(); }

private:
    Gate gate_;
};

}  // namespace TestSupport
