#include "Marrowfen/Desktop/CommandReceiver.h"

#include "Plinthwork/GuardedPoster.h"

#include <QObject>

#include <atomic>
#include <deque>
#include <optional>
#include <thread>

namespace Marrowfen {

using Platform::CommandChannel::Message;

struct ChannelCommandReceiver::State {
    std::chrono::milliseconds readLimit;
    std::optional<Platform::CommandChannel::Server> server;
    std::thread thread;
    // Counts the messages the thread took in (any thread).
    std::atomic<int> received{0};
    // UI thread only.
    QObject inbox;  // messages are posted to it, so they die with the receiver
    Plinthwork::GuardedPoster poster{&inbox};
    Handler handler;
    std::deque<Message> waiting;

    void hand(Message message) {
        if (handler) {
            handler(message);
        } else {
            waiting.push_back(std::move(message));
        }
    }
};

ChannelCommandReceiver::ChannelCommandReceiver(std::chrono::milliseconds readLimit)
    : state_(std::make_shared<State>()) {
    state_->readLimit = readLimit;
}

ChannelCommandReceiver::~ChannelCommandReceiver() {
    if (state_->server) state_->server->stop();
    if (state_->thread.joinable()) state_->thread.join();
}

void ChannelCommandReceiver::attach(Platform::CommandChannel::Listener listener) {
    if (state_->server) return;
    Platform::CommandChannel::Server::Options options;
    options.readLimit = state_->readLimit;
    state_->server.emplace(std::move(listener), options);
    State* state = state_.get();
    state_->thread = std::thread([state] {
        state->server->run([state](Message message) {
            // Handed to the UI thread; dropped there when the receiver is
            // gone by then (the destructor joins this thread first, so
            // `state` outlives the loop).
            state->poster.post([state, message = std::move(message)]() mutable { state->hand(std::move(message)); });
            ++state->received;
        });
    });
}

bool ChannelCommandReceiver::isAttached() const {
    return state_->server.has_value();
}

int ChannelCommandReceiver::receivedCount() const {
    return state_->received.load();
}

void ChannelCommandReceiver::setHandler(Handler handler) {
    state_->handler = std::move(handler);
    while (state_->handler && !state_->waiting.empty()) {
        Message next = std::move(state_->waiting.front());
        state_->waiting.pop_front();
        state_->handler(next);
    }
}

}  // namespace Marrowfen
