#pragma once
// A feed transport for tests that never reaches the network: it answers the
// scripted responses in order (a transport error when none is left) and
// records every request. Held, each request waits until the test releases
// it. Copies share one script, so copies of a loader use one transport.

#include "KindredKit/KindredHTTP.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace TestSupport {

class HeldTransport {
public:
    // Requests wait for release() while `holding` (from the start: not).
    void hold() {
        std::lock_guard guard(state_->lock);
        state_->holding = true;
    }
    void release() {
        {
            std::lock_guard guard(state_->lock);
            state_->holding = false;
        }
        state_->changed.notify_all();
    }
    void answer(KindredKit::HTTPResponse response) {
        std::lock_guard guard(state_->lock);
        state_->responses.push_back(std::move(response));
    }
    void answer(int status, std::string body, KindredKit::HTTPHeaders headers = {}) {
        answer(KindredKit::HTTPResponse{status, std::move(headers), std::nullopt, std::move(body)});
    }
    // How many requests came so far, answered or waiting.
    int requests() const {
        std::lock_guard guard(state_->lock);
        return static_cast<int>(state_->sent.size());
    }
    // Those requests, in order.
    std::vector<KindredKit::HTTPRequest> sent() const {
        std::lock_guard guard(state_->lock);
        return state_->sent;
    }
    // Whether a request is waiting for release().
    bool waiting() const {
        std::lock_guard guard(state_->lock);
        return state_->waiting > 0;
    }

    KindredKit::HTTPTransport transport() const {
        return [state = state_](const KindredKit::HTTPRequest& request) {
            std::unique_lock guard(state->lock);
            state->sent.push_back(request);
            ++state->waiting;
            state->changed.wait(guard, [&] { return !state->holding; });
            --state->waiting;
            if (state->responses.empty()) {
                throw KindredKit::TransportError(KindredKit::TransportError::Kind::failed, "offline");
            }
            auto response = std::move(state->responses.front());
            state->responses.pop_front();
            return response;
        };
    }

private:
    struct State {
        mutable std::mutex lock;
        std::condition_variable changed;
        bool holding = false;
        int waiting = 0;
        std::deque<KindredKit::HTTPResponse> responses;
        std::vector<KindredKit::HTTPRequest> sent;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Releases the transport when the scope ends, so a failed test never leaves
// the refresh thread waiting.
class ReleaseOnExit {
public:
    explicit ReleaseOnExit(HeldTransport& transport) : transport_(transport) {}
    ~ReleaseOnExit() { transport_.release(); }
    ReleaseOnExit(const ReleaseOnExit&) = delete;
    ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

private:
    HeldTransport& transport_;
};

}  // namespace TestSupport
