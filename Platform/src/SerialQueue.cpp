#include "Platform/SerialQueue.h"

namespace Platform {

SerialQueue::~SerialQueue() {
    stop();
}

void SerialQueue::submit(std::function<void()> job) {
    std::lock_guard guard(lock_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    wake_.notify_one();
}

void SerialQueue::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        try {
            job();
        } catch (...) {
            // Boundary of the queue's thread: a failed job never takes the
            // thread down; each job reports its own failures (SerialQueue.h).
        }
    }
}

void SerialQueue::stop() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

}  // namespace Platform
