#pragma once
// One background thread that runs jobs one at a time, in the order they were
// submitted. The thread starts with the first job, so a queue that is never
// used costs nothing.
//
// A job that throws is dropped and the thread goes on with the next one: a
// job reports its own failures (through its result or a callback); nothing
// reaches the submitter from here.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Platform {

class SerialQueue {
public:
    SerialQueue() = default;
    // stop().
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Runs `job` after every job submitted before it. Ignored once stopped.
    void submit(std::function<void()> job);

    // Drops the jobs that have not started, waits for the running one and
    // ends the thread; nothing runs afterwards. Called from a job itself, it
    // does not wait (the thread ends when that job returns). Idempotent.
    void stop();

private:
    void run();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace Platform
