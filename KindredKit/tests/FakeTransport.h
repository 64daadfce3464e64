#pragma once
// A scripted transport and a manual clock for loader and list tests.

#include "KindredKit/KindredLoader.h"
#include "TestFeeds.h"

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>

namespace KindredTests {

// Answers queued responses in order (or throws when the queue is empty) and
// records every request. Shared, so copies of a loader use one script.
class FakeTransport {
public:
    void answer(KindredKit::HTTPResponse response) {
        std::lock_guard guard(state_->lock);
        state_->responses.push_back(std::move(response));
    }
    void answer(int status, std::string body, KindredKit::HTTPHeaders headers = {}) {
        answer(KindredKit::HTTPResponse{status, std::move(headers), std::nullopt, std::move(body)});
    }
    std::vector<KindredKit::HTTPRequest> requests() const {
        std::lock_guard guard(state_->lock);
        return state_->requests;
    }
    KindredKit::HTTPTransport transport() const {
        return [state = state_](const KindredKit::HTTPRequest& request) {
            std::lock_guard guard(state->lock);
            state->requests.push_back(request);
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
        std::deque<KindredKit::HTTPResponse> responses;
        std::vector<KindredKit::HTTPRequest> requests;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A clock the test sets; starts on a whole second.
class ManualClock {
public:
    void set(double secondsSinceEpoch) { *seconds_ = secondsSinceEpoch; }
    void advance(double seconds) { *seconds_ += seconds; }
    KindredKit::KindredDate now() const { return KindredKit::KindredDate(std::chrono::duration<double>(*seconds_)); }
    std::function<KindredKit::KindredDate()> function() const {
        return [seconds = seconds_] { return KindredKit::KindredDate(std::chrono::duration<double>(*seconds)); };
    }

private:
    std::shared_ptr<double> seconds_ = std::make_shared<double>(1800000000.0);
};

inline std::optional<std::string> header(const KindredKit::HTTPRequest& request, std::string_view name) {
    for (const auto& [key, value] : request.headers) {
        if (key == name) return value;
    }
    return std::nullopt;
}

inline KindredKit::KindredLoader loader(const Platform::FileURL& cacheDirectory, const FakeTransport& transport,
                                        const ManualClock& clock, std::optional<std::string> bundled = std::nullopt) {
    return KindredKit::KindredLoader{
        "https://maker.example/mac/kindred.json",
        cacheDirectory,
        [bundled] { return bundled; },
        clock.function(),
        transport.transport(),
        hosts(),
    };
}

}  // namespace KindredTests
