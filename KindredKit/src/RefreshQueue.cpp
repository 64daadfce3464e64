#include "RefreshQueue.h"

#include "CurlSetUp.h"

namespace KindredKit::Detail {

RefreshQueue::RefreshQueue() {
    // Exit handlers run in the reverse order of their registration. The TLS
    // library registers its clean-up when libcurl is first set up; doing
    // that here, before this queue exists, makes the clean-up run after the
    // destructor below has joined the refresh thread, never under a
    // transfer that is still running.
    setUpCurl();
}

RefreshQueue& RefreshQueue::shared() {
    static RefreshQueue queue;
    return queue;
}

void RefreshQueue::submit(std::function<void()> job) {
    std::lock_guard guard(lock_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    wake_.notify_one();
}

void RefreshQueue::run() {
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
            // A job never takes the thread down.
        }
    }
}

RefreshQueue::~RefreshQueue() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

}  // namespace KindredKit::Detail
