/*
 * Hands messages to the handler at once, or queues them until one is set.
 */
#include "Marrowfen/doubles/FakeCommandReceiver.h"

namespace Marrowfen {

using Platform::CommandChannel::Message;

void FakeCommandReceiver::setHandler(Handler handler) {
    handler_ = std::move(handler);
    // An empty handler leaves the waiting messages queued, in arrival order, for the next one.
    while (handler_ && !waiting_.empty()) {
        Message next = std::move(waiting_.front());
        waiting_.pop_front();
        handler_(next);
    }
}

void FakeCommandReceiver::deliver(const Message& message) {
    if (handler_) {
        handler_(message);
    } else {
        waiting_.push_back(message);
    }
}

}  // namespace Marrowfen
