#pragma once
// The one background thread that runs feed refreshes, one at a time, in the
// order they were asked for. Started on first use; at exit, jobs that have
// not started are dropped and the running one is waited for (its transfer
// ends within the request's time-outs), so no refresh outlives the process
// state it uses.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace KindredKit::Detail {

class RefreshQueue {
public:
    static RefreshQueue& shared();

    void submit(std::function<void()> job);

    RefreshQueue(const RefreshQueue&) = delete;
    RefreshQueue& operator=(const RefreshQueue&) = delete;
    ~RefreshQueue();

private:
    RefreshQueue();
    void run();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace KindredKit::Detail
